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
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    xcb_flush(x11->connection());
#endif
}

}  // namespace forms::qt
