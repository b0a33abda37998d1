// SPDX-License-Identifier: GPL-3.0-or-later
// A game on the headless run time: the playfield picture box, a filled palette, and a fake game
// window whose reports and game-over call the tests can watch. Time moves only through the
// window's fall timer and the run time's Sleep.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drawing/palette.h"
#include "drawing/playfield.h"
#include "forms/headless/headless_runtime.h"
#include "rules/board_drawing.h"
#include "rules/game.h"
#include "rules/spawn.h"
#include "tests/rules/game_access.h"

namespace rules::testing {

using forms::headless::HeadlessPictureBox;
using forms::headless::HeadlessRuntime;

inline constexpr forms::ColorRef kYellow = 0x0000FFFF;
inline constexpr forms::ColorRef kCyan = 0x00FFFF00;

// Notes every count the rules report, sets its fall timer and counts the game overs as the window
// does.
class FakeWindow final : public GameWindow {
 public:
  FakeWindow(HeadlessRuntime& runtime, std::function<void(const std::string&)> on_report)
      : timer1_(runtime.CreateTimer(100)), on_report_(std::move(on_report)) {}

  void RowsChanged(int rows) override {
    rows_shown = rows;
    on_report_("Rows " + std::to_string(rows));
  }
  void FallIntervalChanged(int interval_ms) override {
    timer1_->SetInterval(interval_ms);
    on_report_("FallInterval " + std::to_string(interval_ms));
  }
  void LevelChanged(int level) override {
    level_shown = level;
    on_report_("Level " + std::to_string(level));
  }
  // What the window does when a tick ends the game.
  void GameOver() {
    ++game_overs;
    if (on_game_over) on_game_over();
  }

  forms::Timer& Timer1() { return *timer1_; }

  int rows_shown = -1;  // -1: never reported
  int level_shown = -1;
  int game_overs = 0;
  std::function<void()> on_game_over;

 private:
  std::unique_ptr<forms::Timer> timer1_;
  std::function<void(const std::string&)> on_report_;
};

struct Cell {
  int x;
  int y;
  bool operator==(const Cell&) const = default;
};
using Cells = std::array<Cell, kPieceCells>;

class RulesTest : public ::testing::Test {
 protected:
  RulesTest() {
    palette.Fill(picture.BackColor());
    window.Timer1().OnTimer([this] {
      if (game.FallTick() == FallTickEnd::GameOver) window.GameOver();
    });
    picture.OnRefresh([this](const forms::Pixels& pixels) {
      refreshed.push_back(pixels);
      Note(DescribeFlash(pixels));
    });
  }

  static forms::FormLayout MainLayout() {
    forms::FormLayout layout;
    layout.name = "frmMain";
    layout.pictures.push_back(forms::PictureLayout{"Picture1", {8, 8, 85, 160}, 2});
    return layout;
  }

  // What the window's New command does: the demo leaves a clear picture, the game starts and
  // the fall timer runs.
  void StartGame() {
    picture.Clear();
    game.Start();
    window.Timer1().SetEnabled(true);
  }

  // One fall tick, when Timer1 comes due.
  void Tick() { ASSERT_TRUE(runtime.FireNextTimer()) << "Timer1 is not running"; }

  // Random numbers that make the next piece of this type at base column h: the type draw
  // gives R = round(r * 27 + 1) and type round(R / 4); the column draw round(r * m + 1).
  static float TypeNumber(int type) {
    static constexpr std::array<int, 8> kMiddleR = {0, 4, 8, 12, 16, 20, 24, 27};
    return static_cast<float>(kMiddleR[static_cast<std::size_t>(type)] - 1) / 27.0f;
  }
  static float ColumnNumber(int type, int h) {
    return static_cast<float>(h - 1) / static_cast<float>(ColumnMultiplier(type));
  }
  void ScriptPiece(int type, int h) {
    runtime.Rng().Script({TypeNumber(type), ColumnNumber(type, h)});
  }

  // Puts an active piece on the board as a tick that just moved it leaves it: marked, drawn,
  // every CanFall true.
  void PlacePiece(int type, const Cells& cells) {
    setup.FirstPiece() = false;
    setup.Falling() = true;
    setup.PieceType() = static_cast<std::int16_t>(type);
    for (int i = 1; i <= kPieceCells; ++i) {
      const Cell& c = cells[static_cast<std::size_t>(i - 1)];
      setup.Piece()(i) =
          PieceCell{static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), true};
      setup.Board()(c.x, c.y) = BoardCell{true, type};
    }
    playfield.DrawPiece(rules::Places(game.Piece()), drawing::ToColorIndex(type));
  }
  void Block(int x, int y, int color = 5) {
    setup.Board()(x, y) = BoardCell{true, color};
    playfield.DrawCell(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                       drawing::ToColorIndex(color));
  }
  // Fills row y with locked blocks, leaving out the columns in gaps.
  void FillRow(int y, std::vector<int> gaps = {}, int color = 2) {
    for (int x = 1; x <= kColumns; ++x)
      if (std::find(gaps.begin(), gaps.end(), x) == gaps.end()) Block(x, y, color);
  }

  Cells PieceCells() const {
    Cells cells{};
    for (int i = 1; i <= kPieceCells; ++i)
      cells[static_cast<std::size_t>(i - 1)] = {game.Piece()(i).X, game.Piece()(i).Y};
    return cells;
  }
  // The filled cells of the board, column by column.
  std::vector<Cell> FilledCells() const {
    std::vector<Cell> filled;
    for (int x = 1; x <= kColumns; ++x)
      for (int y = 1; y <= kRows; ++y)
        if (game.Board()(x, y).Filled) filled.push_back({x, y});
    return filled;
  }
  bool RowEmpty(int y) const {
    for (int x = 1; x <= kColumns; ++x)
      if (game.Board()(x, y).Filled || game.Board()(x, y).Color != 0) return false;
    return true;
  }

  // The picture a full redraw of this board gives.
  forms::Pixels PictureOf(const Board& board) {
    expected_playfield.RedrawBoard(rules::BoardBlocks(board).All());
    return expected_picture.Buffer();
  }
  ::testing::AssertionResult ShowsBoard() {
    if (picture.Buffer() == PictureOf(game.Board())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picture does not show the board";
  }

  // Names the row flash bar in a picture: the pixels 3..77 across and 5Y-2..5Y+2 down of one row
  // all yellow or all cyan, with background on either side.
  static std::string DescribeFlash(const forms::Pixels& pixels) {
    for (forms::ColorRef color : {kYellow, kCyan})
      for (int y = 1; y <= kRows; ++y) {
        bool solid = true;
        for (int py = 5 * y - 2; py <= 5 * y + 2 && solid; ++py) {
          for (int px = 3; px <= 77 && solid; ++px) solid = pixels.At(px, py) == color;
          solid = solid && pixels.At(2, py) == pixels.BackColor() &&
                  pixels.At(78, py) == pixels.BackColor();
        }
        if (solid)
          return std::string("flash ") + (color == kYellow ? "yellow" : "cyan") + " at row " +
                 std::to_string(y);
      }
    return "no flash bar";
  }

  // A count or interval the rules reported: noted down as "Rows 5".
  virtual void OnReport(const std::string& report) { Note(report); }

  // Things the test notes down, each at its place among the run time's log.
  void Note(std::string text) { notes.push_back({runtime.Log().size(), std::move(text)}); }
  std::vector<std::string> Timeline() const {
    std::vector<std::string> timeline;
    const std::vector<std::string>& log = runtime.Log();
    std::size_t next = 0;
    for (std::size_t i = 0; i <= log.size(); ++i) {
      while (next < notes.size() && notes[next].first == i)
        timeline.push_back(notes[next++].second);
      if (i < log.size()) timeline.push_back(log[i]);
    }
    return timeline;
  }
  void ClearTimeline() {
    runtime.ClearLog();
    notes.clear();
    refreshed.clear();
  }

  HeadlessRuntime runtime;
  std::unique_ptr<forms::Form> form = runtime.CreateForm(MainLayout(), nullptr);
  HeadlessPictureBox& picture = runtime.FormNamed("frmMain").GetPicture("Picture1");
  drawing::Palette palette;
  drawing::Playfield playfield{picture, palette};
  std::vector<std::pair<std::size_t, std::string>> notes;
  std::vector<forms::Pixels> refreshed;
  FakeWindow window{runtime, [this](const std::string& report) { OnReport(report); }};
  Game game{window, playfield, runtime};
  GameAccess setup{game};

  HeadlessPictureBox expected_picture{runtime,
                                      forms::PictureLayout{"Expected", {0, 0, 85, 160}, 2}};
  drawing::Playfield expected_playfield{expected_picture, palette};
};

}  // namespace rules::testing
