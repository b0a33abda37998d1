// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/compositor_frame.h"

#include <dlfcn.h>
#include <wayland-client-core.h>

#include <cstdint>
#include <cstring>

#include <QtGlobal>

#include "forms/qt/wayland_library.h"

namespace forms::qt::life {
namespace {

// The global through which Qt hands a window's frame to the compositor, and KDE's older one,
// whose first event says what the compositor does with a window that leaves the choice to it, as
// Qt's windows do.
constexpr char kXdgDecorationManager[] = "zxdg_decoration_manager_v1";
constexpr char kServerDecorationManager[] = "org_kde_kwin_server_decoration_manager";
constexpr std::uint32_t kServerDrawsFrames = 2;  // the protocol's mode "server"

// The one event of KDE's manager that is read here; its one request is never sent.
const wl_interface* kNoTypes[] = {nullptr, nullptr};
const wl_message kManagerRequests[] = {{"create", "no", kNoTypes}};
const wl_message kManagerEvents[] = {{"default_mode", "u", kNoTypes}};
const wl_interface kServerDecorationManagerInterface = {
    kServerDecorationManager, 1, 1, kManagerRequests, 1, kManagerEvents};

// libwayland-client, the library Qt's Wayland platform links: loaded here when the question
// comes before the platform has loaded it, and kept, since Qt then loads it anyway. The game
// itself needs it neither on X11 nor at build time beyond its header.
struct Wayland {
  decltype(&wl_display_connect) connect = nullptr;
  decltype(&wl_display_disconnect) disconnect = nullptr;
  decltype(&wl_display_roundtrip) roundtrip = nullptr;
  decltype(&wl_proxy_marshal_flags) marshal = nullptr;
  decltype(&wl_proxy_add_listener) add_listener = nullptr;
  decltype(&wl_proxy_destroy) destroy = nullptr;
  const wl_interface* registry_interface = nullptr;

  bool Load() {
    void* library = dlopen(kWaylandClientLibrary, RTLD_LAZY);
    if (library == nullptr) return false;
    const auto take = [library](auto& symbol, const char* name) {
      return TakeWaylandSymbol(library, symbol, name);
    };
    return take(connect, "wl_display_connect") && take(disconnect, "wl_display_disconnect") &&
           take(roundtrip, "wl_display_roundtrip") && take(marshal, "wl_proxy_marshal_flags") &&
           take(add_listener, "wl_proxy_add_listener") && take(destroy, "wl_proxy_destroy") &&
           take(registry_interface, "wl_registry_interface");
  }
};

struct Globals {
  bool xdg_decoration = false;
  std::uint32_t server_decoration = 0;  // its global's name, 0 when the compositor has none
  std::uint32_t default_mode = 0;
};

void OnGlobal(void* data, wl_proxy* /*registry*/, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, kXdgDecorationManager) == 0) globals->xdg_decoration = true;
  if (std::strcmp(interface, kServerDecorationManager) == 0) globals->server_decoration = name;
}

void OnGlobalRemove(void* /*data*/, wl_proxy* /*registry*/, std::uint32_t /*name*/) {}

void OnDefaultMode(void* data, wl_proxy* /*manager*/, std::uint32_t mode) {
  static_cast<Globals*>(data)->default_mode = mode;
}

using GlobalListener = void (*)(void*, wl_proxy*, std::uint32_t, const char*, std::uint32_t);
using GlobalRemoveListener = void (*)(void*, wl_proxy*, std::uint32_t);
using DefaultModeListener = void (*)(void*, wl_proxy*, std::uint32_t);
struct RegistryListener {
  GlobalListener global;
  GlobalRemoveListener global_remove;
};
// libwayland takes a listener as a table of plain function pointers, as its generated code does,
// and only reads it.
constexpr RegistryListener kRegistryListener = {OnGlobal, OnGlobalRemove};
constexpr DefaultModeListener kManagerListener[] = {OnDefaultMode};

void Listen(const Wayland& wayland, wl_proxy* proxy, const void* listener, Globals* globals) {
  wayland.add_listener(proxy, reinterpret_cast<void (**)()>(const_cast<void*>(listener)), globals);
}

}  // namespace

// Asks on a connection of its own, closed again before Qt's first window is made: Qt's own
// connection is out of reach of public API in Qt 6.4.
FrameAnswer AskCompositorAboutFrames() {
  Wayland wayland;
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !wayland.Load())
    return FrameAnswer::NotAsked;
  wl_display* display = wayland.connect(nullptr);
  if (display == nullptr) return FrameAnswer::NoAnswer;
  auto* display_proxy = reinterpret_cast<wl_proxy*>(display);
  Globals globals;
  constexpr std::uint32_t kGetRegistry = 1;  // wl_display.get_registry, on an object of version 0
  wl_proxy* registry =
      wayland.marshal(display_proxy, kGetRegistry, wayland.registry_interface, 0, 0, nullptr);
  wl_proxy* manager = nullptr;
  bool answered = false;
  if (registry != nullptr) {
    Listen(wayland, registry, &kRegistryListener, &globals);
    answered = wayland.roundtrip(display) >= 0;
    if (answered && globals.xdg_decoration && globals.server_decoration != 0) {
      constexpr std::uint32_t kBind = 0;  // wl_registry.bind
      manager = wayland.marshal(registry, kBind, &kServerDecorationManagerInterface, 1, 0,
                                globals.server_decoration, kServerDecorationManager, 1u, nullptr);
      if (manager != nullptr) {
        Listen(wayland, manager, kManagerListener, &globals);
        wayland.roundtrip(display);
      }
    }
  }
  if (manager != nullptr) wayland.destroy(manager);
  if (registry != nullptr) wayland.destroy(registry);
  wayland.disconnect(display);
  if (!answered) return FrameAnswer::NoAnswer;
  return globals.default_mode == kServerDrawsFrames ? FrameAnswer::CompositorDraws
                                                    : FrameAnswer::ClientDraws;
}

}  // namespace forms::qt::life
