// SPDX-License-Identifier: GPL-3.0-or-later
// libwayland-client as the game reaches it: the library Qt's Wayland platform links, opened by
// name at run time, so that the game links it nowhere and needs it only where it runs on Wayland.
#pragma once

#include <dlfcn.h>

#include <type_traits>

namespace forms::qt {

inline constexpr char kWaylandClientLibrary[] = "libwayland-client.so.0";

// Sets `symbol` (a function pointer, or a pointer to one of the library's interfaces) to the
// library's `name`; false when the library has none by that name.
template <typename Pointer>
bool TakeWaylandSymbol(void* library, Pointer& symbol, const char* name) {
  static_assert(std::is_pointer_v<Pointer>);
  symbol = reinterpret_cast<Pointer>(dlsym(library, name));
  return symbol != nullptr;
}

}  // namespace forms::qt
