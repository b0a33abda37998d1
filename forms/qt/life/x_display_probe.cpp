// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/x_display_probe.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace forms::qt::life {
namespace {

// The display number of a local display name, if it is one.
std::optional<int> LocalDisplayNumber(std::string_view display) {
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(':')) return std::nullopt;
  display.remove_prefix(1);
  int number = 0;
  std::size_t digits = 0;
  for (; digits < display.size() && display[digits] >= '0' && display[digits] <= '9'; ++digits) {
    number = number * 10 + (display[digits] - '0');
    if (number > 65535) return std::nullopt;
  }
  if (digits == 0 || (digits < display.size() && display[digits] != '.')) return std::nullopt;
  return number;
}

// A connection to the server's socket, first by Linux's abstract name, where libxcb looks first,
// then by its path; -1 when neither takes it.
int ConnectTo(int number) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  for (const bool abstract : {true, false}) {
    const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0) return -1;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
      return socket_fd;
    close(socket_fd);
  }
  return -1;
}

}  // namespace

bool XDisplaySilent(const char* display, int bound_ms) {
  if (display == nullptr) return false;
  const std::optional<int> number = LocalDisplayNumber(display);
  if (!number) return false;
  const int connection = ConnectTo(*number);
  if (connection < 0) return false;
  // The connection's setup request, little-endian, protocol 11.0, with no authorisation: any
  // server answers it at once, with its setup or a refusal.
  constexpr std::array<unsigned char, 12> kSetup = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool silent = false;
  if (send(connection, kSetup.data(), kSetup.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(kSetup.size())) {
    pollfd answer = {connection, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&answer, 1, bound_ms);
    } while (ready < 0 && errno == EINTR);
    silent = ready == 0;
  }
  close(connection);
  return silent;
}

}  // namespace forms::qt::life
