// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_sequence.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <limits>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>

#include "drawing/playfield.h"
#include "forms/headless/headless_runtime.h"
#include "forms/rounding.h"
#include "rules/board_drawing.h"
#include "rules/game.h"
#include "ui/demo.h"
#include "ui/frm_main.h"

namespace sequence {
namespace {

using forms::headless::HeadlessForm;
using forms::headless::HeadlessPictureBox;
using forms::headless::HeadlessRuntime;

constexpr std::array<const char*, 5> kEntries = {"mnuNew", "mnuBreak", "mnuStop", "mnuAbout",
                                                 "mnuQuit"};
constexpr int kQuit = 4;
constexpr std::array<const char*, 4> kShortcuts = {"Ctrl+N", "Ctrl+B", "Ctrl+S", "Ctrl+A"};

// A rule that did not hold; thrown from deep inside a box script as well as from the checks.
struct Broken {
  std::string message;
};

void Require(bool holds, const char* rule) {
  if (!holds) throw Broken{rule};
}

// One game window on the headless run time, and the checks that hold between any two events.
class Harness {
 public:
  explicit Harness(const Sabotage& sabotage) : sabotage_(sabotage) {
    frm_.Load();
    runtime_.OnBox([this] { InsideBox(); });
    runtime_.OnModal([this](HeadlessForm& dialog) { InsideDialog(dialog); });
    Form().GetPicture("Picture1").OnRefresh([this](const forms::Pixels&) { InsideFlash(); });
  }

  // False once the window has closed: nothing more can reach it.
  bool Apply(const Event& event) {
    event_ = &event;
    boxes_in_event_ = 0;
    inside_ = false;
    HeadlessForm& form = Form();
    switch (event.kind) {
      case Kind::Tick:
        runtime_.FireNextTimer();
        break;
      case Kind::Wait:
        runtime_.AdvanceMs(event.value);
        break;
      case Kind::Key:
        form.PressKey(event.value, event.shift);
        break;
      case Kind::Click:
        form.GetMenuEntry(kEntries[static_cast<std::size_t>(event.value)]).Click();
        break;
      case Kind::Shortcut:
        Require(form.PressShortcut(kShortcuts[static_cast<std::size_t>(event.value)]),
                "every shortcut belongs to a menu entry");
        break;
      case Kind::Steer:
        form.PressKey(SteeringKey(), event.shift);
        break;
      case Kind::Close:
        at_close_ = Snap();
        form.RequestClose();
        break;
    }
    if (runtime_.Ended()) {
      CheckEnded();
      return false;
    }
    if (sabotage_) sabotage_(frm_);
    Check();
    Count();
    runtime_.ClearLog();  // a long run would otherwise keep every sleep and refresh
    return true;
  }

  const Tally& Counted() const { return tally_; }

 private:
  void Count() {
    ++tally_.events;
    const rules::Game& game = frm_.Game();
    for (; boxes_seen_ < runtime_.Boxes().size(); ++boxes_seen_)
      if (runtime_.Boxes()[boxes_seen_].title == "Game Over") ++tally_.game_overs;
    // A new game is the only way Rows goes back, and it starts at 0 with FirstPiece set.
    if (game.Running() && game.FirstPiece() && game.Rows() == 0 && !counted_start_) {
      ++tally_.games;
      counted_start_ = true;
      rows_ = 0;
    }
    if (!game.FirstPiece()) counted_start_ = false;
    if (game.Rows() > rows_) tally_.rows += static_cast<std::uint64_t>(game.Rows() - rows_);
    rows_ = game.Rows();
    tally_.most_rows = std::max(tally_.most_rows, rows_);
  }

  // The key a simple player presses next: Up while a turn leads to a better resting place, else
  // Left or Right towards it, else Down. The best place is low and leaves no gap under the
  // piece. Random keys alone almost never fill a row.
  int SteeringKey() {
    const rules::Game& game = frm_.Game();
    auto piece_cell = [&game](int x, int y) {
      for (int i = 1; i <= rules::kPieceCells; ++i)
        if (game.Piece()(i).X == x && game.Piece()(i).Y == y) return true;
      return false;
    };
    auto free = [&game, &piece_cell](int x, int y) {
      return rules::Board::OnBoard(x, y) && (!game.Board()(x, y).Filled || piece_cell(x, y));
    };
    std::array<std::pair<int, int>, rules::kPieceCells> cells;
    for (int i = 1; i <= rules::kPieceCells; ++i)
      cells[i - 1] = {game.Piece()(i).X, game.Piece()(i).Y};
    auto fits = [&](int dx, int dy) {
      for (const auto& [x, y] : cells)
        if (!free(x + dx, y + dy)) return false;
      return true;
    };
    // The turn a player sees on screen: a quarter turn counter-clockwise about the pivot cell.
    const int pivot = game.PieceType() == 3 ? -1 : game.PieceType() == 5 ? 0 : 1;
    int best_key = forms::kKeyDown;
    int best_score = std::numeric_limits<int>::min();
    for (int turns = 0; turns < 4; ++turns) {
      if (turns > 0) {
        if (pivot < 0) break;
        const auto [px, py] = cells[static_cast<std::size_t>(pivot)];
        for (auto& [x, y] : cells) std::tie(x, y) = std::pair{px + (y - py), py - (x - px)};
      }
      if (!fits(0, 0)) break;
      for (int dx = -rules::kColumns; dx <= rules::kColumns; ++dx) {
        if (!fits(dx, 0)) continue;
        int dy = 0;
        while (fits(dx, dy + 1)) ++dy;
        int score = -std::abs(dx) - turns;
        for (const auto& [x, y] : cells) {
          score += 2 * (y + dy);
          const bool own_cell_below =
              std::find(cells.begin(), cells.end(), std::pair{x, y + 1}) != cells.end();
          if (y + dy < rules::kRows && !own_cell_below && free(x + dx, y + dy + 1)) score -= 30;
        }
        if (score > best_score) {
          best_score = score;
          best_key = turns > 0 ? forms::kKeyUp
                     : dx < 0  ? forms::kKeyLeft
                     : dx > 0  ? forms::kKeyRight
                               : forms::kKeyDown;
        }
      }
    }
    return best_key;
  }

  HeadlessForm& Form() { return runtime_.FormNamed("frmMain"); }
  bool Timer1On() { return frm_.Timer1().Enabled(); }
  bool Timer2On() { return frm_.Timer2().Enabled(); }

  // Whether this event's close request is due now; once sent, the event sends no other.
  bool CloseFromInside() {
    if (!event_->close_inside || close_sent_) return false;
    close_sent_ = true;
    inside_ = true;
    at_close_ = Snap();
    Form().RequestClose();
    Require(runtime_.Ended(), "a close request ends the program");
    return true;
  }

  void InsideBox() {
    Require(!Timer1On() && !Timer2On(), "no timer runs behind an open message box");
    if (CloseFromInside()) return;
    const bool yes = (event_->answers >> (boxes_in_event_ % 32)) & 1u;
    ++boxes_in_event_;
    runtime_.QueueAnswer(yes ? forms::Answer::Yes : forms::Answer::No);
  }

  void InsideDialog(HeadlessForm& dialog) {
    Require(!Timer1On() && !Timer2On(), "no timer runs behind the open dialog");
    Require(!frm_.Game().Running() || frm_.Game().Paused(), "a running game is on Break behind it");
    if (CloseFromInside()) return;
    const std::size_t links = runtime_.Links().size();
    for (int i = 0; i < event_->links; ++i) dialog.GetLabel("Label3").Click();
    Require(runtime_.Links().size() == links + static_cast<std::size_t>(event_->links),
            "every click on the address opens the mail link once");
    Require(dialog.Visible(), "the mail link leaves the dialog open");
    dialog.GetButton("cmdOK").Click();
  }

  // The request arrives during the flash; the tick that flashes runs on to its end.
  void InsideFlash() {
    if (runtime_.Ended()) return;
    if (CloseFromInside()) flash_close_ = true;
  }

  // What the game shows and holds, to see that nothing changes once the program has ended.
  struct Snapshot {
    rules::Board board;
    rules::Piece piece;
    // PieceType, Rows, Level, Falling, FirstPiece, Running, Paused.
    std::array<int, 7> values{};
    forms::Pixels pixels;
    std::array<std::string, 3> captions;
    bool timer1 = false;
    bool timer2 = false;
    std::size_t boxes = 0;
    std::size_t links = 0;
    bool operator==(const Snapshot& other) const {
      for (int x = 1; x <= rules::kColumns; ++x)
        for (int y = 1; y <= rules::kRows; ++y) {
          const rules::BoardCell& a = board(x, y);
          const rules::BoardCell& b = other.board(x, y);
          if (a.Filled != b.Filled || a.Color != b.Color) return false;
        }
      return piece == other.piece && values == other.values && pixels == other.pixels &&
             captions == other.captions && timer1 == other.timer1 && timer2 == other.timer2 &&
             boxes == other.boxes && links == other.links;
    }
  };
  Snapshot Snap() {
    HeadlessForm& form = Form();
    const rules::Game& game = frm_.Game();
    return {game.Board(),
            game.Piece(),
            {game.PieceType(), game.Rows(), game.Level(), game.Falling(), game.FirstPiece(),
             game.Running(), game.Paused()},
            form.GetPicture("Picture1").Buffer(),
            {form.GetLabel("lblScore").Caption(), form.GetLabel("lblLevel").Caption(),
             form.GetLabel("lblDemo").Caption()},
            Timer1On(),
            Timer2On(),
            runtime_.Boxes().size(),
            runtime_.Links().size()};
  }

  // The program has ended: the window is closed, no box or dialog is open, nothing ran after the
  // request (a flash's tick excepted, which runs to its end), and no timer, key or click reaches
  // the game any more.
  void CheckEnded() {
    Require(Form().Closed(), "the game window is closed when the program ends");
    Require(!runtime_.ModalOpen(), "no box or dialog stays open when the program ends");
    Require(at_close_.has_value() || (event_->kind == Kind::Click && event_->value == kQuit),
            "only a close request or Quit ends the program");
    if (at_close_ && !flash_close_) {
      Require(Snap() == *at_close_,
              "nothing runs after a close request: no answer, no new game, no demo, no timer");
    }
    const Snapshot ended = Snap();
    const std::int64_t now = runtime_.NowMs();
    Require(!runtime_.FireNextTimer(), "no timer fires once the program has ended");
    runtime_.AdvanceMs(5000);
    HeadlessForm& form = Form();
    form.PressKey(forms::kKeyDown);
    form.PressShortcut("Ctrl+N");
    for (const char* entry : kEntries) form.GetMenuEntry(entry).Click();
    Require(runtime_.NowMs() == now && Snap() == ended,
            "no timer, key, shortcut or click reaches the game once the program has ended");
    ++tally_.closes;
    if (inside_) ++tally_.closes_inside;
  }

  void Check() {
    const rules::Game& game = frm_.Game();
    CheckBoard(game);
    CheckCommands(game);
    CheckCounters(game);
    // While no game runs the demo owns the picture; while one runs, the picture is the board.
    if (game.Running()) {
      expected_playfield_.RedrawBoard(rules::BoardBlocks(game.Board()).All());
      Require(Form().GetPicture("Picture1").Buffer() == expected_picture_.Buffer(),
              "the playfield's pixels show the board");
    }
  }

  static void CheckBoard(const rules::Game& game) {
    for (int x = 1; x <= rules::kColumns; ++x)
      for (int y = 1; y <= rules::kRows; ++y) {
        const rules::BoardCell& cell = game.Board()(x, y);
        if (cell.Filled ? cell.Color < 1 || cell.Color > 7 : cell.Color != 0)
          throw Broken{"a free cell has colour 0, a filled one 1 to 7: cell " + std::to_string(x) +
                       "," + std::to_string(y) + " has " + std::to_string(cell.Color)};
      }
    if (!game.Running() || game.FirstPiece()) return;
    Require(game.PieceType() >= 1 && game.PieceType() <= 7, "the piece has a type 1 to 7");
    for (int i = 1; i <= rules::kPieceCells; ++i) {
      const rules::PieceCell& cell = game.Piece()(i);
      Require(rules::Board::OnBoard(cell.X, cell.Y), "every cell of the piece is on the board");
      Require(game.Board()(cell.X, cell.Y).Filled &&
                  game.Board()(cell.X, cell.Y).Color == game.PieceType(),
              "every cell of the piece is marked in the board in its type");
      for (int j = 1; j < i; ++j)
        Require(game.Piece()(j).X != cell.X || game.Piece()(j).Y != cell.Y,
                "the four cells of the piece are different cells");
    }
  }

  void CheckCommands(const rules::Game& game) {
    HeadlessForm& form = Form();
    const std::string& status = form.GetLabel("lblDemo").Caption();
    Require(!game.Paused() || game.Running(), "only a running game is on Break");
    Require(form.GetMenuEntry("mnuStop").Enabled() == game.Running(),
            "Stop is enabled exactly while a game runs");
    Require(form.GetMenuEntry("mnuBreak").Enabled() == game.Running(),
            "Break is enabled exactly while a game runs");
    Require(form.GetMenuEntry("mnuBreak").Checked() == game.Paused(),
            "Break is checked exactly while paused");
    Require((status == ui::kBreakCaption) == game.Paused(),
            "\"! Break !\" shows exactly while paused");
    Require(Timer1On() == (game.Running() && !game.Paused()),
            "the fall timer runs exactly while a game runs unpaused");
    Require(Timer2On() == !game.Running(), "the demo runs exactly while no game runs");
    if (!game.Running()) Require(status == ui::kDemoCaption, "the demo shows \"! Demo-Mode !\"");
    if (game.Running() && !game.Paused()) Require(status.empty(), "a running game shows no status");
    Require(!runtime_.ModalOpen(), "no box or dialog is left open");
    Require(runtime_.AnswersLeft() == 0, "every answer went to a box");
  }

  void CheckCounters(const rules::Game& game) {
    HeadlessForm& form = Form();
    const int rows = game.Rows();
    Require(form.GetLabel("lblScore").Caption() == forms::DecimalText(rows),
            "the score label shows Rows");
    Require(
        form.GetLabel("lblLevel").Caption() == forms::DecimalText(game_started_ ? game.Level() : 1),
        "the level label shows Level");
    if (game.Running()) game_started_ = true;
    if (!game_started_) {
      Require(rows == 0, "no row is counted before the first game");
      return;
    }
    const int tenth = rows - rows % 10;
    Require(rows >= 0, "Rows is never negative between events");
    Require(game.Level() == rules::LevelFor(tenth), "Level follows the last tenth row");
    Require(frm_.Timer1().Interval() == rules::FallIntervalMs(tenth),
            "the fall interval follows the last tenth row");
  }

  HeadlessRuntime runtime_;
  ui::FrmMain frm_{runtime_};
  HeadlessPictureBox expected_picture_{runtime_,
                                       forms::PictureLayout{"Expected", {0, 0, 85, 160}, 2}};
  drawing::Playfield expected_playfield_{expected_picture_, frm_.Colors()};
  const Sabotage& sabotage_;
  const Event* event_ = nullptr;
  std::optional<Snapshot> at_close_;
  bool close_sent_ = false;
  bool flash_close_ = false;
  bool inside_ = false;  // the close request came from inside a box, the dialog or a flash
  int boxes_in_event_ = 0;
  Tally tally_;
  std::size_t boxes_seen_ = 0;
  bool counted_start_ = false;
  int rows_ = 0;
  bool game_started_ = false;
};

}  // namespace

std::string Describe(const Event& event) {
  std::ostringstream text;
  switch (event.kind) {
    case Kind::Tick:
      text << "tick";
      break;
    case Kind::Wait:
      text << "wait " << event.value << " ms";
      break;
    case Kind::Key:
      text << "key " << event.value << " shift " << event.shift;
      break;
    case Kind::Click:
      text << "click " << kEntries[static_cast<std::size_t>(event.value)];
      break;
    case Kind::Shortcut:
      text << "shortcut " << kShortcuts[static_cast<std::size_t>(event.value)];
      break;
    case Kind::Steer:
      text << "steer, shift " << event.shift;
      break;
    case Kind::Close:
      text << "close request";
      break;
  }
  // What the event answers, for the kinds that can open a box or the dialog.
  if (event.close_inside) text << " (with a close request from inside)";
  if (event.kind != Kind::Key && event.kind != Kind::Steer && event.kind != Kind::Close)
    text << " (boxes " << (event.answers & 1u ? "Yes" : "No") << ", "
         << (event.answers & 2u ? "Yes" : "No") << ", ...; mail link " << event.links << "x)";
  return text.str();
}

std::vector<Event> Draw(std::uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<std::uint64_t>(n));
  };
  std::vector<Event> events;
  events.reserve(static_cast<std::size_t>(count));
  // Each seed plays in its own way, from careless (random keys, games that end on a full board)
  // to steady (mostly steered keys, games that remove rows and reach higher levels).
  const int steer_until = 420 + 110 * below(5);
  for (int i = 0; i < count; ++i) {
    Event event;
    // Commands come rarely enough that games run long, fill up and end on their own.
    const int roll = below(1000);
    if (below(40000) == 0) {
      event.kind = Kind::Close;
    } else if (roll < 400) {
      event.kind = Kind::Tick;
    } else if (roll < 420) {
      event.kind = Kind::Wait;
      event.value = 1 + below(1500);
    } else if (roll < steer_until) {
      event.kind = Kind::Steer;
      event.shift = below(8);
    } else if (roll < 988) {
      event.kind = Kind::Key;
      // Mostly the arrows, Down the most, which steer the game; sometimes any other key code.
      constexpr std::array<int, 10> kArrows = {
          forms::kKeyDown, forms::kKeyDown,  forms::kKeyDown,  forms::kKeyDown, forms::kKeyLeft,
          forms::kKeyLeft, forms::kKeyRight, forms::kKeyRight, forms::kKeyUp,   forms::kKeyUp};
      event.value = below(10) < 9 ? kArrows[static_cast<std::size_t>(below(10))] : below(256);
      event.shift = below(8);
    } else if (roll < 994) {
      event.kind = Kind::Click;
      // Quit ends the run, so it comes very rarely.
      event.value = below(500) == 0 ? kQuit : below(kQuit);
    } else {
      event.kind = Kind::Shortcut;
      event.value = below(static_cast<int>(kShortcuts.size()));
    }
    // A Yes to New or Stop ends the game at hand: one box in eight says Yes.
    for (int box = 0; box < 32; ++box)
      if (below(8) == 0) event.answers |= 1u << box;
    event.links = below(4) == 0 ? 1 + below(2) : 0;
    // Most events open nothing, so this makes about one close from inside a box, the dialog or
    // a flash in some eight thousand events.
    event.close_inside = below(100) == 0;
    events.push_back(event);
  }
  return events;
}

void Tally::Add(const Tally& other) {
  events += other.events;
  games += other.games;
  game_overs += other.game_overs;
  rows += other.rows;
  closes += other.closes;
  closes_inside += other.closes_inside;
  most_rows = std::max(most_rows, other.most_rows);
}

std::optional<Break> RunEvents(const std::vector<Event>& events, const Sabotage& sabotage,
                               Tally* tally) {
  Harness harness(sabotage);
  std::optional<Break> broken;
  for (std::size_t i = 0; i < events.size() && !broken; ++i) {
    try {
      if (!harness.Apply(events[i])) break;
    } catch (const Broken& rule) {
      broken = Break{i, rule.message};
    } catch (const std::exception& error) {
      broken = Break{i, std::string("an exception: ") + error.what()};
    }
  }
  if (tally != nullptr) tally->Add(harness.Counted());
  return broken;
}

// Takes away ever smaller runs of events as long as what is left still breaks a rule.
std::vector<Event> Shrink(std::vector<Event> events, int max_runs, const Sabotage& sabotage) {
  int runs = 0;
  for (std::size_t chunk = events.size() / 2; chunk >= 1 && runs < max_runs;) {
    bool removed = false;
    for (std::size_t start = 0; start < events.size() && runs < max_runs;) {
      std::vector<Event> fewer(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
      const std::size_t end = std::min(events.size(), start + chunk);
      fewer.insert(fewer.end(), events.begin() + static_cast<std::ptrdiff_t>(end), events.end());
      ++runs;
      if (const std::optional<Break> broken = RunEvents(fewer, sabotage)) {
        fewer.resize(broken->index + 1);  // what comes after the break does not matter
        events = std::move(fewer);
        removed = true;
      } else {
        start += chunk;
      }
    }
    if (!removed) chunk /= 2;
    chunk = std::min(chunk, events.size());
  }
  return events;
}

bool RunSeed(std::uint64_t seed, int count, std::string& report, Tally* tally) {
  std::vector<Event> events = Draw(seed, count);
  const std::optional<Break> broken = RunEvents(events, {}, tally);
  if (!broken) return false;
  events.resize(broken->index + 1);
  const std::vector<Event> shortest = Shrink(events, 2000);
  const std::optional<Break> again = RunEvents(shortest);
  std::ostringstream text;
  text << "seed " << seed << ": after event " << broken->index + 1 << " of " << count << ": "
       << broken->message << "\n";
  text << "  replay: QUENDA_SEQUENCE_SEED=" << seed << " QUENDA_SEQUENCE_EVENTS=" << count << "\n";
  text << "  shortest failing sequence found (" << shortest.size() << " events, "
       << (again ? again->message : std::string("no longer fails")) << "):\n";
  for (const Event& event : shortest) text << "    " << Describe(event) << "\n";
  report += text.str();
  return true;
}

}  // namespace sequence
