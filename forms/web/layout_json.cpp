// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/web/layout_json.h"

#include <cmath>

namespace forms::web {
namespace {

// Numbers written by hand: the page's build then carries no printf, a sixth of its code.
std::string Decimal(long long number) {
  // Recursion writes the minus sign once and then the digits of the positive value. The smallest
  // long long has no positive counterpart, so callers must stay above it; widened ints and
  // hundredths divided by 100 do.
  if (number < 0) return "-" + Decimal(-number);
  std::string digits;
  // Testing after the first round lets zero come out as "0" instead of an empty text. Digits
  // arrive lowest first, so each goes in front: 42 gives "2", then "42".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + number % 10));
    number /= 10;
  } while (number > 0);
  return digits;
}

// Point sizes are given to a hundredth (8.25, 9.75).
std::string Hundredths(double number) {
  // Rounding once to whole hundredths leaves the rest to integer arithmetic: 8.25 becomes 825,
  // split into 8 and 25.
  const long long hundredths = std::llround(number * 100.0);
  const long long whole = hundredths / 100;
  const long long rest = std::llabs(hundredths % 100);
  // Division drops the sign when the whole part is zero, so it is put back by hand: -0.5 is -50
  // hundredths, whole 0, text "-0.5". For -1.5 the whole part is -1 and Decimal writes the sign
  // itself.
  std::string text = (hundredths < 0 && whole == 0 ? "-" : "") + Decimal(whole);
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    // A trailing zero is left out, a leading one kept: a rest of 50 gives ".5", a rest of 5 gives
    // ".05".
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

std::string Hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(static_cast<std::size_t>(digits), '0');
  // Fills from the right, four bits a digit. Short values keep the zeros the text began with (10
  // in two digits is "0a"); bits beyond the requested digits are dropped.
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

// A JSON object written member by member; values are JSON text already.
class Object {
 public:
  // A value that is JSON text already: an object, an array, a number.
  Object& AddJson(std::string_view key, const std::string& json) {
    // The text stays open between calls: empty means no member yet, so the first one brings the
    // brace and later ones a comma. Keys are not checked for duplicates.
    text_ += text_.empty() ? "{" : ",";
    text_ += JsonString(key);
    text_ += ':';
    text_ += json;
    return *this;
  }
  Object& Add(std::string_view key, std::string_view text) {
    return AddJson(key, JsonString(text));
  }
  // Without this overload a C string, such as AlignName's result, would convert to bool in
  // preference to string_view and be written as true.
  Object& Add(std::string_view key, const char* text) { return AddJson(key, JsonString(text)); }
  Object& Add(std::string_view key, int number) { return AddJson(key, Decimal(number)); }
  Object& Add(std::string_view key, bool flag) { return AddJson(key, flag ? "true" : "false"); }
  Object& Add(std::string_view key, double number) { return AddJson(key, Hundredths(number)); }
  // The four members go straight into this object, not into a nested one.
  Object& Place(const forms::Place& place) {
    return Add("left", place.left)
        .Add("top", place.top)
        .Add("width", place.width)
        .Add("height", place.height);
  }
  // The closing brace goes on a copy, so the object itself remains open for more members.
  std::string Text() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

template <typename Items, typename Write>
std::string Array(const Items& items, Write write) {
  std::string text = "[";
  for (const auto& item : items) {
    // Longer than the opening bracket means an item has been written, so a comma is due; this
    // relies on write never returning an empty text. An empty list gives "[]".
    if (text.size() > 1) text += ',';
    text += write(item);
  }
  return text + "]";
}

std::string Font(const FontStyle& font) {
  return Object()
      .Add("family", font.family)
      .Add("points", font.points)
      .Add("bold", font.bold)
      .Add("underline", font.underline)
      .Text();
}

const char* AlignName(Align align) {
  switch (align) {
    case Align::Right:
      return "right";
    case Align::Center:
      return "center";
    // Left shares the final return, which also gives a value outside the enumeration a valid name.
    case Align::Left:
      break;
  }
  return "left";
}

// "#rrggbb" for the page's style sheet; red sits in the lowest byte of a colour value.
std::string CssColor(ColorRef color) {
  // For example, 0x00C08040 gives "#4080c0"; bits above the lowest 24 are ignored.
  return "#" + Hex(color & 0xFF, 2) + Hex((color >> 8) & 0xFF, 2) + Hex((color >> 16) & 0xFF, 2);
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of a non-ASCII UTF-8 character are negative and would pass
    // the test for control characters below; as unsigned they are 0x80 or more and go through
    // unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      quoted += "\\u" + Hex(byte, 4);
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string LayoutJson(const FormLayout& layout,
                       const std::function<int(std::string_view)>& id_of) {
  Object form;
  form.Add("name", layout.name)
      .Add("caption", layout.caption)
      .Add("width", layout.client_width)
      .Add("height", layout.client_height)
      .Add("minButton", layout.min_button)
      .Add("maxButton", layout.max_button)
      .Add("controlBox", layout.control_box)
      .Add("icon", layout.icon)
      .AddJson("font", Font(layout.font))
      .Add("centerOwner", layout.start_position == StartPosition::CenterOwner);
  // id_of is called while the text is being built, so the caller must have numbered its controls
  // already. A menu carries no number itself, only its entries do.
  form.AddJson("menus", Array(layout.menus, [&](const MenuLayout& menu) {
                 return Object()
                     .Add("name", menu.name)
                     .Add("caption", menu.caption)
                     .AddJson("entries", Array(menu.entries,
                                               [&](const MenuEntryLayout& entry) {
                                                 return Object()
                                                     .Add("id", id_of(entry.name))
                                                     .Add("name", entry.name)
                                                     .Add("caption", entry.caption)
                                                     .Add("shortcut", entry.shortcut)
                                                     .Text();
                                               }))
                     .Text();
               }));
  form.AddJson("labels", Array(layout.labels, [&](const LabelLayout& label) {
                 Object object;
                 object.Add("id", id_of(label.name))
                     .Add("name", label.name)
                     .Place(label.place)
                     .Add("caption", label.caption)
                     .Add("buddy", label.buddy)
                     .Add("border", label.border)
                     .Add("align", AlignName(label.align))
                     .AddJson("font", Font(label.font))
                     .Add("link", label.link);
                 // The key is left out when the label sets no colour of its own, which is why this
                 // object is built in a variable rather than in one chain.
                 if (label.fore_color) object.Add("color", CssColor(*label.fore_color));
                 return object.Text();
               }));
  form.AddJson("pictures", Array(layout.pictures, [&](const PictureLayout& picture) {
                 return Object()
                     .Add("id", id_of(picture.name))
                     .Add("name", picture.name)
                     .Place(picture.place)
                     .Add("border", picture.border_width)
                     .Text();
               }));
  // Images, like the lines after them, get no id: id_of is not asked about them, and WebForm
  // creates no control for them.
  form.AddJson("images", Array(layout.images, [&](const ImageLayout& image) {
                 return Object()
                     .Add("name", image.name)
                     .Place(image.place)
                     .Add("resource", image.resource)
                     .Add("shows", image.shows)
                     .Text();
               }));
  // A line is given by its two end points, not by a place with width and height.
  form.AddJson("lines", Array(layout.lines, [&](const LineLayout& line) {
                 return Object()
                     .Add("name", line.name)
                     .Add("x1", line.x1)
                     .Add("y1", line.y1)
                     .Add("x2", line.x2)
                     .Add("y2", line.y2)
                     .Text();
               }));
  form.AddJson("buttons", Array(layout.buttons, [&](const ButtonLayout& button) {
                 return Object()
                     .Add("id", id_of(button.name))
                     .Add("name", button.name)
                     .Place(button.place)
                     .Add("caption", button.caption)
                     .Add("isDefault", button.is_default)
                     .Text();
               }));
  return form.Text();
}

}  // namespace forms::web
