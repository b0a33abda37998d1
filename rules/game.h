// SPDX-License-Identifier: GPL-3.0-or-later
// The game rules: the board, the active piece, the counters and flags, and everything that
// changes them: starting, pausing and ending a game, the fall tick and spawning, the player's
// moves and turns, row removal and scoring. The rules draw through the playfield right after
// each change and tell the window what changed through GameWindow; they never read a clock or
// draw a random number of their own.
#pragma once

#include <cstdint>

#include "drawing/playfield.h"
#include "forms/forms.h"
#include "rules/board.h"
#include "rules/game_window.h"

namespace rules {

inline constexpr int kRowsMax = 32767;
inline constexpr int kFlashPauseMs = 50;
inline constexpr int kStartIntervalMs = 700;
inline constexpr int kIntervalAtFortyRowsMs = 20;
inline constexpr int kFastestIntervalMs = 1;

// Fall interval in milliseconds once Rows reaches a multiple of ten.
constexpr int FallIntervalMs(int rows) {
  if (rows <= 30) return kStartIntervalMs - rows / 10;
  if (rows == 40) return kIntervalAtFortyRowsMs;
  return kFastestIntervalMs;
}
constexpr int LevelFor(int rows) {
  return rows / 5 + 1;
}

// How a fall tick ended. A new piece that did not fit ends the game: the tick has then changed
// and drawn nothing after the board was redrawn, and the window reports it and starts the next
// game or returns to the demo.
enum class FallTickEnd { GameGoesOn, GameOver };

namespace testing {
class GameAccess;
}

// The state of a game and its operations; it lives as long as the window. Only the operations
// below change the state, so the rules that hold between the board, the piece and the flags are
// kept here and nowhere else.
class Game {
 public:
  Game(GameWindow& window, drawing::Playfield& playfield, forms::Runtime& runtime)
      : window_(window), playfield_(playfield), runtime_(runtime) {}

  // --- the state ---
  // The active piece's cells are marked in the board like locked blocks.
  const ::rules::Board& Board() const { return board_; }
  const ::rules::Piece& Piece() const { return piece_; }
  // 1 to 7, also the palette index the piece is drawn in; 0 before the first piece.
  std::int16_t PieceType() const { return piece_type_; }
  std::int16_t Rows() const { return rows_; }
  std::int16_t Level() const { return level_; }
  // The last tick moved the piece down.
  bool Falling() const { return falling_; }
  // No piece placed yet in this game.
  bool FirstPiece() const { return first_piece_; }
  bool Running() const { return running_; }
  // On Break; only a running game can be.
  bool Paused() const { return paused_; }

  // --- starting, pausing and ending a game ---
  // Empties the board and counts from 0 rows at level 1, telling the window the counters and the
  // first fall interval. The first tick places the first piece; until then the piece and its
  // type are still the last game's.
  void Start();
  // Ends the game. The board, the piece and the counters stay as they are, for the game-over
  // message and until the next Start.
  void Stop();
  void SetPaused(bool on);

  // --- the events the window routes here ---
  // Moves the piece down one row, or locks it and places the next one.
  [[nodiscard]] FallTickEnd FallTick();
  // The arrow keys; the shift state makes no difference.
  void KeyDown(int key_code, int shift);

 private:
  // Tests and benchmarks set up positions that play would take many ticks to reach, and try the
  // steps of a tick or a key one at a time.
  friend class testing::GameAccess;

  // --- the active piece ---
  // True when a cell of the piece other than number except_index is at (x, y); reads no board.
  bool IsPieceCell(int x, int y, int except_index) const;
  bool PieceCanFall() const;
  // Frees, erases, moves, marks and draws the piece; the caller has tested the target cells.
  void MovePiece(int dx, int dy);

  // --- spawning ---
  // Locks the piece, removes full rows and places the next piece. False when the new piece did
  // not fit.
  bool NextPiece();
  bool PieceFits(const ::rules::Piece& cells) const;

  // --- the player's moves ---
  bool CanMove(int dx, int dy) const;
  bool CanRotate() const;
  // A quarter turn counter-clockwise on screen about the pivot; draws nothing.
  void RotatePiece();

  // --- row removal and scoring ---
  void ClearFullRows();
  void AddRow();

  // The board cells under the piece, made free or marked with its type.
  void FreePiece();
  void MarkPiece();

  GameWindow& window_;
  drawing::Playfield& playfield_;
  forms::Runtime& runtime_;

  ::rules::Board board_;
  ::rules::Piece piece_;
  std::int16_t piece_type_ = 0;
  std::int16_t rows_ = 0;
  std::int16_t level_ = 0;
  bool falling_ = false;
  bool first_piece_ = false;
  bool running_ = false;
  bool paused_ = false;
};

}  // namespace rules
