// SPDX-License-Identifier: GPL-3.0-or-later
// A window described as data: the forms run time builds it, the game only names its controls.
// Places and sizes are in pixels of the window's client area (15 twips to the pixel).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/color.h"

namespace forms {

struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class Align { Left, Right, Center };

// An empty family and zero points mean the form's standard font. A family the machine lacks falls
// back to the nearest sans face.
struct FontStyle {
  std::string family{};
  double points = 0.0;
  bool bold = false;
  bool underline = false;
};

struct LabelLayout {
  std::string name{};
  Place place{};
  std::string caption{};
  std::string buddy{};  // the label this caption names, for a screen reader
  bool border = false;  // single-line sunken border
  Align align = Align::Left;
  FontStyle font{};
  std::optional<ColorRef> fore_color{};
  bool link = false;  // reacts to a click: shows the hand cursor
};

struct PictureLayout {
  std::string name{};
  Place place{};
  int border_width = 2;  // the sunken 3D border inside the outer size
};

struct ImageLayout {
  std::string name{};
  Place place{};
  std::string resource{};  // file name under assets/, e.g. "logo.png"
  std::string shows{};     // what a screen reader calls it: what it shows
};

struct LineLayout {
  std::string name{};
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

struct ButtonLayout {
  std::string name{};
  Place place{};
  std::string caption{};
  bool is_default = false;  // Enter presses it
};

// A caption of "-" is a separator line. "&" marks the access key; the shortcut reads "Ctrl+N".
struct MenuEntryLayout {
  std::string name{};
  std::string caption{};
  std::string shortcut{};
};

struct MenuLayout {
  std::string name{};
  std::string caption{};
  std::vector<MenuEntryLayout> entries{};
};

enum class StartPosition { SystemDefault, CenterOwner };

struct FormLayout {
  std::string name{};
  std::string caption{};
  int client_width = 0;
  int client_height = 0;
  bool min_button = true;
  bool max_button = false;
  bool control_box = true;  // system menu and close box
  std::string icon;         // base name of the icon files under assets/icons/, or empty
  FontStyle font{};  // the standard font of the form's controls; the menus keep the desktop's
  StartPosition start_position = StartPosition::SystemDefault;
  std::vector<MenuLayout> menus;
  std::vector<LabelLayout> labels;
  std::vector<PictureLayout> pictures;
  std::vector<ImageLayout> images;
  std::vector<LineLayout> lines;
  std::vector<ButtonLayout> buttons;
};

}  // namespace forms
