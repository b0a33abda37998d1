// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the random event sequences of the suite for longer: seeds FIRST to FIRST + SEEDS - 1,
// EVENTS events each. Prints every break with its seed and shortest sequence, then one line:
// the events run and the breaks found. Exits 1 if it found any.
//
//   sequence_soak FIRST SEEDS EVENTS
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "event_sequence.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: sequence_soak FIRST SEEDS EVENTS\n";
    return 2;
  }
  const std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t seeds = std::strtoull(argv[2], nullptr, 10);
  const int events = std::atoi(argv[3]);
  std::uint64_t breaks = 0;
  sequence::Tally tally;
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    std::string report;
    if (sequence::RunSeed(seed, events, report, &tally)) {
      ++breaks;
      std::cout << report << std::flush;
    }
  }
  // Events run counts only those that reached the window: Quit ends a seed early.
  std::cout << "events " << tally.events << " seeds " << seeds << " breaks " << breaks << " games "
            << tally.games << " game_overs " << tally.game_overs << " rows " << tally.rows
            << " most_rows " << tally.most_rows << " closes " << tally.closes << " closes_inside "
            << tally.closes_inside << std::endl;
  return breaks == 0 ? 0 : 1;
}
