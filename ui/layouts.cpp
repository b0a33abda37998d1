// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layouts.h"

#include <string>

#include "ui/version.h"

namespace ui {
namespace {

// The classic small sans face at 8.25 points: regular for the controls, bold for the status
// label; the title is 9.75 points, bold and underlined. A machine without it gets the nearest
// sans face.
const forms::FontStyle kStandardFont{"MS Sans Serif", 8.25, false, false};
const forms::FontStyle kStatusFont{"MS Sans Serif", 8.25, true, false};
const forms::FontStyle kTitleFont{"MS Sans Serif", 9.75, true, true};
constexpr char kAuthorLine[] = "The Quenda Stapelo team";
constexpr char kReadmeSentence[] = "Please see the file readme.txt for the terms of distribution.";

}  // namespace

// FrmMain's constructor finds the picture, labels and menu entries by the names given here, so a
// name changed on one side must change on the other.
forms::FormLayout FrmMainLayout() {
  forms::FormLayout form;
  form.name = "frmMain";
  form.caption = kGameTitle;
  // The counters and the status label both end at x = 225 (168 + 57 and 120 + 105), which leaves 9
  // pixels at the right; the playfield ends at y = 168 (8 + 160), 8 above the bottom.
  form.client_width = 234;
  form.client_height = 176;
  form.min_button = true;
  form.max_button = false;
  form.icon = "quenda-stapelo";
  form.font = kStandardFont;
  // Each entry is a name, a caption and a shortcut; "&" marks the access key and a lone "-" draws
  // a separator. Break and Stop need no disabled state here, because Load calls StopGame, which
  // disables both.
  form.menus = {{.name = "mnuGame",
                 .caption = "&Game",
                 .entries = {{"mnuNew", "&New", "Ctrl+N"},
                             {"mnuBreak", "&Break", "Ctrl+B"},
                             {"mnuStop", "&Stop", "Ctrl+S"},
                             {"mnuSeperator1", "-", ""},
                             {"mnuAbout", "&About", "Ctrl+A"},
                             {"mnuSeperator2", "-", ""},
                             {"mnuQuit", "&Quit", ""}}}};
  // Load narrows the playfield to 85 pixels before the window first shows.
  form.pictures = {{.name = "Picture1", .place = {8, 8, 110, 160}, .border_width = 2}};
  // The captions "0" and "1" stand until the game first reports through RowsChanged and
  // LevelChanged. lblDemo is shared: the demo and SetBreak both write their captions to it.
  form.labels = {
      {.name = "Label1", .place = {136, 8, 33, 17}, .caption = "Rows", .buddy = "lblScore"},
      {.name = "lblScore",
       .place = {168, 8, 57, 17},
       .caption = "0",
       .border = true,
       .align = forms::Align::Right},
      {.name = "Label2", .place = {136, 32, 33, 17}, .caption = "Level", .buddy = "lblLevel"},
      {.name = "lblLevel",
       .place = {168, 32, 57, 17},
       .caption = "1",
       .border = true,
       .align = forms::Align::Right},
      {.name = "lblDemo",
       .place = {120, 152, 105, 17},
       .caption = "",
       .align = forms::Align::Center,
       .font = kStatusFont},
  };
  form.lines = {{"Line1", 0, 0, 232, 0}};
  return form;
}

// The form made from this is kept and shown again, so its texts are set once, when FrmInfo is
// built.
forms::FormLayout FrmInfoLayout() {
  forms::FormLayout form;
  form.name = "frmInfo";
  form.caption = "Info";
  form.client_width = 227;
  form.client_height = 183;
  form.min_button = false;
  form.max_button = false;
  // With no control box the title bar offers no close button; cmdOK hides the form, which lets
  // ShowModal return.
  form.control_box = false;
  form.start_position = forms::StartPosition::CenterOwner;
  form.font = kStandardFont;
  form.images = {
      {.name = "Image1", .place = {8, 8, 79, 79}, .resource = "logo.png", .shows = kLogoShows}};
  // Label3 shows the same constant that Label3_Click puts into the mail link, so the address shown
  // and the one opened cannot drift apart.
  form.labels = {
      {.name = "Label1",
       .place = {96, 8, 113, 17},
       .caption = std::string(kGameTitle) + " " + kVersion,
       .font = kTitleFont},
      {.name = "Label2", .place = {96, 32, 145, 17}, .caption = kAuthorLine},
      {.name = "Label3",
       .place = {96, 48, 81, 17},
       .caption = kContactAddress,
       .fore_color = forms::RGB(0, 0, 255),
       .link = true},
      {.name = "Label4", .place = {96, 72, 137, 17}, .caption = "This is free software."},
      {.name = "Label5", .place = {8, 112, 209, 33}, .caption = kReadmeSentence},
  };
  // As the default button it also answers Enter. Its right edge, 136 + 81 = 217, lines up with
  // that of Label5, 8 + 209.
  form.buttons = {
      {.name = "cmdOK", .place = {136, 152, 81, 25}, .caption = "OK", .is_default = true}};
  return form;
}

}  // namespace ui
