// SPDX-License-Identifier: GPL-3.0-or-later
// Work done beside the display's opening. Two steps on the way to the first frame need neither Qt
// nor the main thread: fontconfig's configuration (some sixty files read and parsed, about 4 ms),
// which Qt's font database would otherwise load in the middle of the window's build, and on
// Wayland the compositor's answer about frames (a connection of its own and two roundtrips). On a
// thread of their own they run while QApplication loads its platform and connects to the display,
// which they do not touch.
#pragma once

#include <pthread.h>

#include <optional>

namespace forms::qt::life {

class EarlyWork final {
 public:
  // Starts the thread; ask_compositor where the start will likely open on Wayland. Without a
  // thread (too few of them allowed), each step is done where it was waiting to be.
  explicit EarlyWork(bool ask_compositor);
  ~EarlyWork();
  EarlyWork(const EarlyWork&) = delete;
  EarlyWork& operator=(const EarlyWork&) = delete;

  // Waits for the thread; the compositor's answer, if it was asked.
  std::optional<bool> Finish();

 private:
  static void* Run(void* work);

  pthread_t thread_ = {};
  bool started_ = false;
  int (*load_font_configuration_)() = nullptr;  // fontconfig's FcInit
  bool ask_compositor_ = false;
  bool compositor_draws_frames_ = false;
};

}  // namespace forms::qt::life
