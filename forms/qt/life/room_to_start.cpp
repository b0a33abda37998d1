// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/room_to_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>

namespace forms::qt::life {
namespace {

// Measured on this game: 13 descriptors at most on X11 and 18 on Wayland (3 of them the standard
// streams), one more with a session bus, so 24 free ones leave room; 2 threads beside the main one
// on X11, 3 on Wayland. Checked
// with room to spare, so that a start that passes does not fail later on the way.
constexpr int kSpareDescriptorsNeeded = 24;
constexpr int kThreadsNeeded = 3;
// Measured on this game under X11: from this check to its first frame the address space grows by
// about 20 MiB (the platform plugin, fonts, the backing stores, the display's own threads), and
// a limit (ulimit -v) that leaves less ends in a crash inside a library that cannot say why.
constexpr std::size_t kSpareAddressSpaceBytes = std::size_t{32} << 20;

void RaiseDescriptorLimit() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Opens as many descriptors as Qt will take and closes them again; returns how many could be
// opened. Only running out counts: a system without /dev/null says nothing about the limit.
int FreeDescriptors() {
  std::array<int, kSpareDescriptorsNeeded> fds;
  fds.fill(-1);
  int free = kSpareDescriptorsNeeded;
  for (int i = 0; i < kSpareDescriptorsNeeded; ++i) {
    fds[i] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds[i] < 0) {
      if (errno == EMFILE || errno == ENFILE) free = i;
      break;
    }
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  return free;
}

// Starts as many threads as Qt will, all alive at once, each allocating as a new thread does;
// returns the error of the first that cannot start, or 0.
int StartThreads() {
  std::latch go(1);
  std::array<pthread_t, kThreadsNeeded> threads = {};
  int started = 0;
  int error = 0;
  for (pthread_t& thread : threads) {
    error = pthread_create(
        &thread, nullptr,
        [](void* latch) -> void* {
          std::free(std::malloc(64));
          static_cast<std::latch*>(latch)->wait();
          return nullptr;
        },
        &go);
    if (error != 0) break;
    ++started;
  }
  go.count_down();
  for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  return error;
}

// Whether the address space can still grow by what the start takes; the reservation is given
// back at once, so it costs no memory.
bool AddressSpaceToSpare() {
  void* room = mmap(nullptr, kSpareAddressSpaceBytes, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kSpareAddressSpaceBytes);
  return true;
}

}  // namespace

std::optional<std::string> MissingRoomToStart() {
  RaiseDescriptorLimit();
  if (const int free = FreeDescriptors(); free < kSpareDescriptorsNeeded) {
    struct rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "start: too few file descriptors: %d free of %llu allowed (ulimit -n), %d needed",
                  free, static_cast<unsigned long long>(limit.rlim_cur), kSpareDescriptorsNeeded);
    return reason;
  }
  if (const int error = StartThreads(); error != 0)
    return std::string("start: no new thread: ") + std::strerror(error) + " (ulimit -u, ulimit -v)";
  if (!AddressSpaceToSpare()) return "start: too little memory (ulimit -v)";
  return std::nullopt;
}

}  // namespace forms::qt::life
