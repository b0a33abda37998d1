// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/display_flush.h"

#include <QGuiApplication>

#ifdef QUENDA_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace forms::qt {

void FlushDisplay() {
#if defined(QUENDA_HAVE_XCB) && QT_CONFIG(xcb)
  // The X11 backing store may leave its image request in the client's buffer; no event loop runs
  // until the handler returns, so nobody else would send it.
  // Only the xcb platform has a live connection; offscreen may offer the interface without one.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
#endif
}

}  // namespace forms::qt
