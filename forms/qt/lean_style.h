// SPDX-License-Identifier: GPL-3.0-or-later
// The application's own style, but for the one icon every menu bar asks for as it is made: its
// overflow arrow, which Qt 6.4's style reads from Qt's PNG files by guessing their format, and a
// guess loads every image format plugin installed to ask each one. Served here from the same files
// read as PNG by name, it is the same icon, pixel for pixel, without the plugins. And a push
// button with the keyboard focus shows it by a dotted frame: Qt 6.4's Fusion draws the default
// button, which Info's OK and a box's Yes are, the same with the focus as without.
#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace forms::qt {

class LeanStyle final : public QProxyStyle {
 public:
  // Takes the style over, as QProxyStyle does.
  explicit LeanStyle(QStyle* base);

  QIcon standardIcon(StandardPixmap standard_icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};

// Wraps the application's style in a LeanStyle when it is Fusion, whose overflow arrow is the
// one LeanStyle serves; any other style, the user's choice or a desktop's, stays as it is.
void InstallLeanStyle();

}  // namespace forms::qt
