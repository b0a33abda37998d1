// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the random event sequences of seeds FIRST to FIRST + SEEDS - 1 (EVENTS events each) and
// prints, per seed, a hash of everything the player could see after every event: the board, the
// counters, the captions and every pixel of the playfield. Built for this machine and for the
// browser, the two must print the same lines: the same events give the same game in both.
//
//   sequence_digest FIRST SEEDS EVENTS
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "event_sequence.h"
#include "rules/board.h"
#include "ui/frm_main.h"

namespace {

// FNV-1a, 64 bits: small, and the same on every platform.
class Digest {
 public:
  void Add(std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      hash_ ^= (value >> (8 * byte)) & 0xFF;
      hash_ *= 0x100000001b3ULL;
    }
  }
  void Add(std::string_view text) {
    for (const char c : text) Add(static_cast<unsigned char>(c));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

void AddWindow(Digest& digest, ui::FrmMain& frm_main) {
  const rules::Game& game = frm_main.Game();
  for (int y = 1; y <= rules::kRows; ++y)
    for (int x = 1; x <= rules::kColumns; ++x)
      digest.Add(static_cast<std::uint64_t>(game.Board()(x, y).Color) << 1 |
                 (game.Board()(x, y).Filled ? 1U : 0U));
  digest.Add(static_cast<std::uint64_t>(game.Rows()) << 16 |
             static_cast<std::uint64_t>(game.Level()));
  forms::Form& form = frm_main.Form();
  for (const char* label : {"lblScore", "lblLevel", "lblDemo"})
    digest.Add(form.GetLabel(label).Caption());
  const forms::Pixels& pixels = form.GetPicture("Picture1").Buffer();
  const std::size_t count = static_cast<std::size_t>(pixels.Width() * pixels.Height());
  for (std::size_t i = 0; i < count; ++i) digest.Add(pixels.Data()[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sequence_digest FIRST SEEDS EVENTS\n");
    return 2;
  }
  const std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t seeds = std::strtoull(argv[2], nullptr, 10);
  const int events = std::atoi(argv[3]);
  int broken = 0;
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    Digest digest;
    sequence::Tally tally;
    const auto rule = sequence::RunEvents(
        sequence::Draw(seed, events), [&digest](ui::FrmMain& frm) { AddWindow(digest, frm); },
        &tally);
    if (rule) ++broken;
    std::printf(
        "seed %llu digest %016llx events %llu games %llu rows %llu%s\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(digest.Value()),
        static_cast<unsigned long long>(tally.events), static_cast<unsigned long long>(tally.games),
        static_cast<unsigned long long>(tally.rows), rule ? " broke a rule" : "");
  }
  return broken == 0 ? 0 : 1;
}
