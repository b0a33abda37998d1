// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/wayland_read_hold.h"

#include <dlfcn.h>
#include <wayland-client-core.h>

#include <qpa/qplatformnativeinterface.h>
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QObject>

#include "forms/qt/life/display.h"
#include "forms/qt/wayland_library.h"

namespace forms::qt {
namespace {

// The three calls of libwayland-client with which one thread keeps the others from reading, taken
// from the library as Qt's Wayland platform has loaded it (never loaded here).
struct Reads {
  decltype(&wl_display_prepare_read) prepare = nullptr;
  decltype(&wl_display_dispatch_pending) dispatch_pending = nullptr;
  decltype(&wl_display_cancel_read) cancel = nullptr;

  bool Load() {
    void* library = dlopen(kWaylandClientLibrary, RTLD_LAZY | RTLD_NOLOAD);
    return library != nullptr && TakeWaylandSymbol(library, prepare, "wl_display_prepare_read") &&
           TakeWaylandSymbol(library, dispatch_pending, "wl_display_dispatch_pending") &&
           TakeWaylandSymbol(library, cancel, "wl_display_cancel_read");
  }
};

const Reads* LoadedReads() {
  static Reads reads;
  static const bool loaded = reads.Load();
  return loaded ? &reads : nullptr;
}

// Qt's own connection: Qt 6.4 hands it out only through its platform's native interface.
wl_display* QtsConnection() {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr) return nullptr;
  return static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
}

// A read prepared and never made: while it lasts, a thread that has read from the socket waits in
// libwayland for it before it queues anything. Let go at the latest when it goes.
class ReadHold {
 public:
  ReadHold(const Reads& reads, wl_display* connection) : reads_(reads) {
    // libwayland lets a read be prepared only with the queue's events all handled.
    while (reads_.prepare(connection) != 0)
      if (reads_.dispatch_pending(connection) < 0) return;  // the connection is gone: no hold
    held_ = connection;
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
      wait_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                               [this] { LetGo(); });
  }
  ~ReadHold() { LetGo(); }
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

 private:
  void LetGo() {
    QObject::disconnect(wait_);
    if (held_ == nullptr) return;
    reads_.cancel(held_);
    held_ = nullptr;
  }

  const Reads& reads_;
  wl_display* held_ = nullptr;
  QMetaObject::Connection wait_;
};

}  // namespace

void TakeDownUnread(const std::function<void()>& take_down) {
  const Reads* reads = OnWayland() ? LoadedReads() : nullptr;
  wl_display* connection = reads != nullptr ? QtsConnection() : nullptr;
  if (connection == nullptr) {
    take_down();
    return;
  }
  ReadHold hold(*reads, connection);
  take_down();
}

}  // namespace forms::qt
