// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's Wayland messages are a lost display (status 0 and the game's one line) and which
// are not: a protocol error is the program's fault and keeps Qt's own line and status 1, and no
// other message may pass for a loss. The words are Qt 6.4's own (libQt6WaylandClient).
#include <gtest/gtest.h>

#include <QString>

#include "forms/qt/life/display.h"

namespace forms::qt {
namespace {

struct MessageCase {
  const char* message;
  bool lost;
};

TEST(WaylandMessages, OnlyABrokenConnectionIsALostDisplay) {
  const MessageCase cases[] = {
      {"The Wayland connection broke. Did the Wayland compositor die?", true},
      {"The Wayland connection experienced a fatal error: Protocol error", false},
      {"The Wayland connection experienced a fatal error: Broken pipe", false},
      {"Creating a fake screen in order for Qt not to crash", false},
      {"Wayland does not support QWindow::requestActivate()", false},
      {"", false},
  };
  for (const MessageCase& c : cases)
    EXPECT_EQ(SaysWaylandConnectionBroke(QString::fromLatin1(c.message)), c.lost) << c.message;
}

}  // namespace
}  // namespace forms::qt
