// SPDX-License-Identifier: GPL-3.0-or-later
// A form's controls of one kind, owned and looked up by their names.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace forms {

// A name the form's layout does not have: a mistake in the game's code, not in its use.
class NoSuchControl : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <typename T>
class Controls {
 public:
  void Add(std::string name, std::unique_ptr<T> control) {
    controls_.emplace(std::move(name), std::move(control));
  }

  T& operator[](std::string_view name) const {
    auto it = controls_.find(name);
    if (it == controls_.end()) throw NoSuchControl("no control named " + std::string(name));
    return *it->second;
  }

  auto begin() const { return controls_.begin(); }
  auto end() const { return controls_.end(); }

 private:
  std::map<std::string, std::unique_ptr<T>, std::less<>> controls_;
};

}  // namespace forms
