// SPDX-License-Identifier: GPL-3.0-or-later
// The game rules: the board, the active piece, the counters and flags, and everything that
// changes them: the fall tick and spawning, the player's moves and turns, row removal and
// scoring. The rules draw through the playfield right after each change and reach the window
// only through GameWindow; they never read a clock or draw a random number of their own.
#pragma once

#include <cstdint>

#include "drawing/playfield.h"
#include "forms/forms.h"
#include "rules/board.h"
#include "rules/game_window.h"

namespace rules {

// The state of a game; it lives as long as the window.
struct GameState {
  ::rules::Board Board;
  ::rules::Piece Piece;
  std::int16_t PieceType = 0;  // 1 to 7, also the palette index the piece is drawn in
  std::int16_t Rows = 0;
  std::int16_t Level = 0;
  bool Falling = false;     // the last tick moved the piece down
  bool FirstPiece = false;  // no piece placed yet in this game
  bool Running = false;
  bool Paused = false;
};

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

class Game : public GameState {
 public:
  Game(GameWindow& window, drawing::Playfield& playfield, forms::Runtime& runtime)
      : window_(window), playfield_(playfield), runtime_(runtime) {}

  // --- the active piece ---
  // True when a cell of the piece other than number except_index is at (x, y); reads no board.
  bool IsPieceCell(int x, int y, int except_index) const;
  bool PieceCanFall() const;
  // Frees, erases, moves, marks and draws the piece; the caller has tested the target cells.
  void MovePiece(int dx, int dy);

  // --- the fall tick and spawning ---
  // The event of Timer1.
  void FallTick();
  // Locks the piece, removes full rows and places the next piece. False when the new piece did
  // not fit and the game has ended.
  bool NextPiece();
  bool PieceFits(const ::rules::Piece& cells) const;

  // --- the player's moves ---
  // The window's key handler; the shift state makes no difference.
  void KeyDown(int key_code, int shift);
  bool CanMove(int dx, int dy) const;
  bool CanRotate() const;
  // A quarter turn counter-clockwise on screen about the pivot; tests nothing, draws nothing.
  void RotatePiece();

  // --- row removal and scoring ---
  void ClearFullRows();
  void AddRow();

 private:
  // The board cells under the piece, made free or marked with its type.
  void FreePiece();
  void MarkPiece();

  GameWindow& window_;
  drawing::Playfield& playfield_;
  forms::Runtime& runtime_;
};

}  // namespace rules
