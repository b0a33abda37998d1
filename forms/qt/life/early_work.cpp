// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/early_work.h"

#include <dlfcn.h>

#include "forms/qt/life/compositor_frame.h"

namespace forms::qt::life {

EarlyWork::EarlyWork(bool ask_compositor) : ask_compositor_(ask_compositor) {
  // Fontconfig loads its configuration once for the process, thread-safely: Qt's font database
  // then finds it loaded. The library is Qt's (Qt Gui links it), taken from the process here,
  // since a lookup on the thread would wait while Qt loads its plugins.
  load_font_configuration_ = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"));
  started_ = pthread_create(&thread_, nullptr, &EarlyWork::Run, this) == 0;
}

EarlyWork::~EarlyWork() {
  Finish();
}

void* EarlyWork::Run(void* data) {
  auto* work = static_cast<EarlyWork*>(data);
  // First, since loading libwayland-client for the question waits while Qt loads its platform.
  if (work->load_font_configuration_ != nullptr) work->load_font_configuration_();
  if (work->ask_compositor_) work->compositor_draws_frames_ = CompositorDrawsFrames();
  return nullptr;
}

std::optional<bool> EarlyWork::Finish() {
  if (!started_) return std::nullopt;
  pthread_join(thread_, nullptr);
  started_ = false;
  if (!ask_compositor_) return std::nullopt;
  return compositor_draws_frames_;
}

}  // namespace forms::qt::life
