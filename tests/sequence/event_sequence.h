// SPDX-License-Identifier: GPL-3.0-or-later
// Random sequences of every kind of event a player and the run time can send the game window,
// run on the headless run time with the game's rules checked after every event. A sequence is
// a plain list of events drawn from a seed; the game's own random numbers come from the headless
// clock, so the same list always plays out the same way and a seed replays a failure exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class FrmMain;
}

namespace sequence {

enum class Kind {
  Tick,      // the next timer event that comes due: a fall tick or a demo step
  Wait,      // time moves on by `value` milliseconds, firing whatever comes due
  Key,       // key code `value` with shift state `shift`
  Click,     // a click on the menu entry number `value`, also when it is disabled
  Shortcut,  // the shortcut of the menu entry number `value`
  Steer,     // the arrow key a simple player would press now, to fill a row
  Close,     // the window manager's close request to the game window: the run ends here
};

struct Event {
  Kind kind = Kind::Tick;
  int value = 0;
  int shift = 0;
  // Bit i answers the i-th message box this event opens: set for Yes.
  std::uint32_t answers = 0;
  // Clicks on the dialog's mail link before its OK, if this event opens the dialog.
  int links = 0;
  // The first box, dialog or row flash this event opens sends a close request from inside it.
  bool close_inside = false;
};

std::string Describe(const Event& event);

// Draws `count` events from `seed`.
std::vector<Event> Draw(std::uint64_t seed, int count);

struct Break {
  std::size_t index;    // the event after which a rule did not hold
  std::string message;  // which rule, and how
};

// What a run went through, to see that long runs reach whole games and full rows.
struct Tally {
  std::uint64_t events = 0;
  std::uint64_t games = 0;  // New Game, by the menu or a game-over Yes
  std::uint64_t game_overs = 0;
  std::uint64_t rows = 0;           // rows removed, over all games
  int most_rows = 0;                // in one game
  std::uint64_t closes = 0;         // runs ended by a close request or Quit
  std::uint64_t closes_inside = 0;  // of those, from inside a box, the dialog or a flash
  void Add(const Tally& other);
};

// A change made to the window after every event, before the checks: how the harness's own test
// plants a fault to see it found.
using Sabotage = std::function<void(ui::FrmMain&)>;

// Runs the events on a fresh game window, checking after every event (and inside every box and
// dialog). Stops at the first rule that does not hold.
std::optional<Break> RunEvents(const std::vector<Event>& events, const Sabotage& sabotage = {},
                               Tally* tally = nullptr);

// The shortest sequence this can find that still breaks a rule, starting from one that does.
// Gives up refining after `max_runs` runs.
std::vector<Event> Shrink(std::vector<Event> events, int max_runs, const Sabotage& sabotage = {});

// Draws and runs one seed; on a break, shrinks it and writes the seed, the rule and the short
// sequence to `report`. Returns whether it broke.
bool RunSeed(std::uint64_t seed, int count, std::string& report, Tally* tally = nullptr);

}  // namespace sequence
