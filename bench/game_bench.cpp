// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's hot paths cost on the headless run time, and a floor to judge them by: the same
// pixels written by a plain loop straight into a vector, with no forms layer in between.
//
// The figures that matter are ratios within one run (bench/ratios.sh prints them): a full
// RedrawBoard should stay within twice the floor, and a fall tick that moves the piece should
// cost under 4% of a full RedrawBoard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/geometry.h"
#include "drawing/palette.h"
#include "drawing/playfield.h"
#include "forms/form_layout.h"
#include "forms/forms.h"
#include "forms/headless/headless_runtime.h"
#include "forms/rounding.h"
#include "rules/board.h"
#include "rules/board_drawing.h"
#include "rules/game.h"
#include "rules/game_window.h"
#include "tests/rules/game_access.h"

namespace {

using forms::ColorRef;
using forms::headless::HeadlessRuntime;

// The counts go to two labels as the window shows them.
class BenchWindow final : public rules::GameWindow {
 public:
  void RowsChanged(int rows) override { score_.SetCaption(forms::DecimalText(rows)); }
  void FallIntervalChanged(int /*interval_ms*/) override {}
  void LevelChanged(int level) override { level_.SetCaption(forms::DecimalText(level)); }

 private:
  forms::headless::HeadlessLabel score_{forms::LabelLayout{.name = "lblScore"}};
  forms::headless::HeadlessLabel level_{forms::LabelLayout{.name = "lblLevel"}};
};

forms::FormLayout PlayfieldForm() {
  forms::FormLayout layout;
  layout.name = "frmMain";
  layout.pictures.push_back(
      forms::PictureLayout{"Picture1", {8, 8, drawing::kPictureWidth, drawing::kPictureHeight}, 2});
  return layout;
}

// A game window reduced to what the rules and the drawing touch: the playfield picture box, a
// filled palette, the playfield and a game.
struct Bench {
  Bench() { palette.Fill(picture.BackColor()); }

  HeadlessRuntime runtime;
  std::unique_ptr<forms::Form> form = runtime.CreateForm(PlayfieldForm(), nullptr);
  forms::PictureBox& picture = form->GetPicture("Picture1");
  drawing::Palette palette;
  drawing::Playfield playfield{picture, palette};
  BenchWindow window;
  rules::Game game{window, playfield, runtime};
  rules::testing::GameAccess setup{game};
};

// Every cell filled, in the colours 1 to 7 mixed so that neighbours differ.
rules::Board FullBoard() {
  rules::Board board;
  for (int x = 1; x <= rules::kColumns; ++x)
    for (int y = 1; y <= rules::kRows; ++y) board(x, y) = {true, (3 * x + y) % 7 + 1};
  return board;
}

// A bar of type 1 lying in one row, columns 6 to 9, marked in the board as the active piece is.
void PlaceBar(rules::testing::GameAccess& game, int row) {
  for (int i = 1; i <= rules::kPieceCells; ++i) {
    game.Piece()(i) = {static_cast<std::int16_t>(5 + i), static_cast<std::int16_t>(row), true};
    game.Board()(game.Piece()(i).X, row) = {true, 1};
  }
  game.PieceType() = 1;
}

void UnmarkPiece(rules::testing::GameAccess& game) {
  for (int i = 1; i <= rules::kPieceCells; ++i)
    game.Board()(game.Piece()(i).X, game.Piece()(i).Y) = rules::BoardCell{};
}

// The common tick: the piece falls one row. It erases the four cells, draws them one row lower
// and draws them again at the end of the tick: twelve cells.
//
// A bar starting in row 1 falls 29 times before it reaches the floor, so every 29th iteration
// puts it back on top. That reset is eight board stores and four piece stores inside the timed
// region, well under 1% of a tick spread over 29 ticks; PauseTiming and ResumeTiming would cost
// more than the tick itself and swamp it.
void BM_FallTickMovesPiece(benchmark::State& state) {
  Bench b;
  b.game.Start();
  b.setup.FirstPiece() = false;
  b.setup.Falling() = true;
  PlaceBar(b.setup, 1);
  b.playfield.DrawPiece(rules::Places(b.game.Piece()), 1);
  std::int64_t ticks_that_did_not_move = 0;
  for (auto _ : state) {
    if (b.game.Piece()(1).Y == rules::kRows) {
      UnmarkPiece(b.setup);
      PlaceBar(b.setup, 1);
    }
    benchmark::DoNotOptimize(b.game.FallTick());
    ticks_that_did_not_move += b.game.Falling() ? 0 : 1;
  }
  if (ticks_that_did_not_move != 0) state.SkipWithError("a tick did not move the piece");
  benchmark::DoNotOptimize(b.picture.Buffer().Data());
}
BENCHMARK(BM_FallTickMovesPiece);

// The tick after a piece came to rest: NextPiece locks it, finds no full row, redraws the board
// and spawns the next piece, which the same tick then moves into row 2 and draws.
//
// Each iteration puts the resting bar back on the floor and takes the new piece out of the board
// again (a dozen stores in the timed region, nothing beside a RedrawBoard), so every iteration
// starts from the same board: the bar on the floor of an otherwise empty field.
void BM_FallTickLocksAndPlacesNextPiece(benchmark::State& state) {
  Bench b;
  b.game.Start();
  b.setup.FirstPiece() = false;
  PlaceBar(b.setup, rules::kRows);
  const rules::Piece resting = b.game.Piece();
  std::int64_t game_overs = 0;
  for (auto _ : state) {
    b.setup.Piece() = resting;
    b.setup.PieceType() = 1;
    b.setup.Falling() = false;
    game_overs += b.game.FallTick() == rules::FallTickEnd::GameOver ? 1 : 0;
    UnmarkPiece(b.setup);
  }
  if (game_overs != 0) state.SkipWithError("a new piece did not fit");
  benchmark::DoNotOptimize(b.picture.Buffer().Data());
}
BENCHMARK(BM_FallTickLocksAndPlacesNextPiece);

// Four full rows at the bottom, each flashed three times, shifted down, redrawn and counted. The
// headless Sleep only moves a fake clock on, so the 600 ms of flashing cost no real time here.
//
// Refilling the four rows (60 board stores) and emptying the run time's call log (which records
// every Refresh and Sleep and would otherwise grow without end) happen in the timed region; both
// are small beside four board redraws and twelve bars.
void BM_ClearFourFullRows(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (int y = rules::kRows - 3; y <= rules::kRows; ++y)
      for (int x = 1; x <= rules::kColumns; ++x) b.setup.Board()(x, y) = {true, (x + y) % 7 + 1};
    b.setup.Rows() = 0;
    b.setup.ClearFullRows();
    b.runtime.ClearLog();
  }
  if (b.game.Rows() != 4) state.SkipWithError("four rows were not removed");
  benchmark::DoNotOptimize(b.picture.Buffer().Data());
}
BENCHMARK(BM_ClearFourFullRows);

void BM_RedrawFullBoard(benchmark::State& state) {
  Bench b;
  const rules::Board board = FullBoard();
  for (auto _ : state) {
    b.playfield.RedrawBoard(rules::BoardBlocks(board).All());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(b.picture.Buffer().Data());
}
BENCHMARK(BM_RedrawFullBoard);

// The floor for a full redraw: clear the 81 by 156 drawing area to the background, then for each
// of the 450 cells a filled 5 by 5 square and its 16-pixel ring, read from the same board and
// palette, written straight into a vector.
void RedrawByHand(std::vector<ColorRef>& pixels, int width, const rules::Board& board,
                  const drawing::Palette& palette) {
  std::fill(pixels.begin(), pixels.end(), palette.Colors(0, drawing::kFill));
  for (int x = 1; x <= rules::kColumns; ++x)
    for (int y = 1; y <= rules::kRows; ++y) {
      if (!board(x, y).Filled) continue;
      const int index = drawing::ToColorIndex(board(x, y).Color);
      const ColorRef fill = palette.Colors(index, drawing::kFill);
      const ColorRef border = palette.Colors(index, drawing::kBorder);
      ColorRef* square = pixels.data() + static_cast<std::size_t>(drawing::CellFirst(y) * width +
                                                                  drawing::CellFirst(x));
      for (int row = 0; row < drawing::kCellPixels; ++row)
        std::fill_n(square + row * width, drawing::kCellPixels, fill);
      const int last = drawing::kCellPixels - 1;
      std::fill_n(square, drawing::kCellPixels, border);
      std::fill_n(square + last * width, drawing::kCellPixels, border);
      for (int row = 1; row < last; ++row) {
        square[row * width] = border;
        square[row * width + last] = border;
      }
    }
}

void BM_RedrawFullBoardFloor(benchmark::State& state) {
  Bench b;
  const rules::Board board = FullBoard();
  const int width = b.picture.Buffer().Width();
  const int height = b.picture.Buffer().Height();
  std::vector<ColorRef> pixels(static_cast<std::size_t>(width * height));

  // The floor only means something if it writes exactly what RedrawBoard writes.
  b.playfield.RedrawBoard(rules::BoardBlocks(board).All());
  RedrawByHand(pixels, width, board, b.palette);
  if (!std::equal(pixels.begin(), pixels.end(), b.picture.Buffer().Data())) {
    state.SkipWithError("the floor's pixels differ from RedrawBoard's");
    return;
  }

  for (auto _ : state) {
    RedrawByHand(pixels, width, board, b.palette);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RedrawFullBoardFloor);

}  // namespace

BENCHMARK_MAIN();
