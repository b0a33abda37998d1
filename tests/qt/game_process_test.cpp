// SPDX-License-Identifier: GPL-3.0-or-later
// The real game binary at the edges of its life, where no display server is needed: a signal
// during a start that hangs inside a library, too few descriptors or threads, a display
// connection that breaks while Qt opens it, and start-up input a hostile environment gives. Each
// case says so in at most one line and ends with the documented status; none may hang or die by
// a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QLibraryInfo>
#include <QString>

namespace {

// Failure bounds only: a case that works ends in milliseconds.
constexpr int kBoundMs = 20000;

struct Ended {
  int status = -1;  // the exit status, or -1 when ended by a signal or still running
  std::string stderr_text;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A private directory for the game's runtime files and its home.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenda-process-XXXXXX");
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class Game {
 public:
  // Starts the game with only these variables (and the sanitizers' options) and these arguments;
  // `in_child` runs between fork and exec, so it may only make async-signal-safe calls.
  // `binary` is the game's, or a copy of it.
  Game(std::vector<std::string> environment, const std::function<void()>& in_child = {},
       std::vector<std::string> arguments = {}, const std::string& binary = QUENDA_GAME_BINARY) {
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      const std::string prefix = std::string(name) + "=";
      const bool given = std::any_of(
          environment.begin(), environment.end(),
          [&prefix](const std::string& variable) { return variable.rfind(prefix, 0) == 0; });
      if (const char* value = std::getenv(name); value != nullptr && !given)
        environment.push_back(prefix + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (in_child) in_child();
      execve(argv[0], argv.data(), envp.data());
      _exit(126);
    }
    close(fds[1]);
    stderr_fd_ = fds[0];
    // A descriptor that becomes readable the moment the process ends.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Game() {
    if (!reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(pidfd_);
    close(stderr_fd_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pid_t Pid() const { return pid_; }
  // Readable the moment the process ends.
  int EndDescriptor() const { return pidfd_; }
  void Signal(int signal_number) const { kill(pid_, signal_number); }

  // Waits for the end within the failure bound.
  // Waits until the game has written this to stderr, within the failure bound.
  bool WaitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (output_.find(text) == std::string::npos)
      if (std::chrono::steady_clock::now() > deadline || !ReadOutput(10)) return false;
    return true;
  }

  // Waits for the end within the failure bound, reading stderr meanwhile, so that a game that
  // writes a lot never waits on a full pipe.
  Ended WaitForEnd() {
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    for (;;) {
      pollfd exited = {pidfd_, POLLIN, 0};
      if (poll(&exited, 1, 0) == 1) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the game is still running after " << kBoundMs << " ms";
        return ended;
      }
      ReadOutput(10);
    }
    int wait_status = 0;
    waitpid(pid_, &wait_status, 0);
    reaped_ = true;
    if (WIFEXITED(wait_status))
      ended.status = WEXITSTATUS(wait_status);
    else
      ADD_FAILURE() << "the game died by signal " << WTERMSIG(wait_status);
    while (ReadOutput(0)) {
    }
    ended.stderr_text = output_;
    return ended;
  }

 private:
  // Adds what stderr brings within the time. False once it is closed, and, asked not to wait,
  // when nothing is there.
  bool ReadOutput(int timeout_ms) {
    pollfd readable = {stderr_fd_, POLLIN, 0};
    if (poll(&readable, 1, timeout_ms) != 1) return timeout_ms > 0;
    char buffer[4096];
    const ssize_t got = read(stderr_fd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  std::string output_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int stderr_fd_ = -1;
  bool reaped_ = false;
};

std::vector<std::string> BaseEnvironment(const TempDir& dir) {
  return {"PATH=/usr/bin:/bin", "HOME=" + dir.Path(), "LANG=C.UTF-8",
          "XDG_RUNTIME_DIR=" + dir.Path(),
          // No session bus to look for: libdbus's autolaunch is not what these cases test.
          "DBUS_SESSION_BUS_ADDRESS=disabled:"};
}

// A display server that takes the connection and never answers: xcb_connect, inside
// QApplication's constructor, waits for ever, as the start does in a library that hangs.
class SilentXServer {
 public:
  SilentXServer() {
    // Linux's abstract socket names, where libxcb looks first: nothing is left on disk, and a
    // number in use by a real server is skipped.
    for (int number = 800; number < 1000 && display_.empty(); ++number) {
      socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
      std::memcpy(address.sun_path + 1, name.data(), name.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
          listen(socket_, 1) == 0) {
        display_ = ":" + std::to_string(number);
      } else {
        close(socket_);
        socket_ = -1;
      }
    }
  }
  ~SilentXServer() {
    if (client_ >= 0) close(client_);
    if (socket_ >= 0) close(socket_);
  }
  const std::string& Display() const { return display_; }
  bool WaitForClient() {
    pollfd incoming = {socket_, POLLIN, 0};
    if (poll(&incoming, 1, kBoundMs) != 1) return false;
    client_ = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }

 private:
  int socket_ = -1;
  int client_ = -1;
  std::string display_;
};

class HangingStart : public ::testing::TestWithParam<int> {};

TEST_P(HangingStart, ASignalEndsItAtOnceWithStatusZero) {
  SilentXServer server;
  ASSERT_FALSE(server.Display().empty()) << "no free abstract X socket name";
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back("DISPLAY=" + server.Display());
  Game game(environment);
  ASSERT_TRUE(server.WaitForClient()) << "the game never connected";
  game.Signal(GetParam());
  EXPECT_EQ(game.WaitForEnd().status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, HangingStart, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& param_info) {
                           return std::string(sigabbrev_np(param_info.param));
                         });

// The one line of a start that cannot be, and its status.
void ExpectOneLine(const Ended& ended, int status, const std::string& start) {
  EXPECT_EQ(ended.status, status);
  const std::vector<std::string> lines = Lines(ended.stderr_text);
  ASSERT_EQ(lines.size(), 1u) << ended.stderr_text;
  EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
}

// Left alone, the same start that never gets an answer ends by itself after the game's bound (ten
// seconds), with the one line and status 1, rather than waiting for ever with no word.
TEST(HangingStartAlone, ADisplayThatNeverAnswersIsOneLineAndStatusOne) {
  SilentXServer server;
  ASSERT_FALSE(server.Display().empty()) << "no free abstract X socket name";
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  environment.push_back("DISPLAY=" + server.Display());
  Game game(environment);
  ASSERT_TRUE(server.WaitForClient()) << "the game never connected";
  ExpectOneLine(game.WaitForEnd(), 1,
                "quenda-stapelo: cannot open a window on the display \"" + server.Display() +
                    "\": it does not answer");
}

// On GNOME's Wayland session the game opens on XWayland first; an X display that takes the
// connection and never answers is left after a short probe for the Wayland display, here one that
// is not there, whose one line it then is, not the X display's.
TEST(HangingStartAlone, OnGnomesPathASilentXDisplayLeavesTheStartToWayland) {
  SilentXServer server;
  ASSERT_FALSE(server.Display().empty()) << "no free abstract X socket name";
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  for (const char* variable : {"XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland",
                               "WAYLAND_DISPLAY=wayland-quenda-none"})
    environment.emplace_back(variable);
  environment.push_back("DISPLAY=" + server.Display());
  Game game(environment);
  ASSERT_TRUE(server.WaitForClient()) << "the game never asked the X display";
  const Ended ended = game.WaitForEnd();
  EXPECT_EQ(ended.status, 1);
  const std::vector<std::string> lines = Lines(ended.stderr_text);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("wayland-quenda-none"), std::string::npos) << ended.stderr_text;
  EXPECT_EQ(ended.stderr_text.find(server.Display()), std::string::npos)
      << "the start waited for the silent X display: " << ended.stderr_text;
}

TEST(StartLimits, TooFewDescriptorsIsOneLineAndStatusOne) {
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  // As `ulimit -n 8`: the hard limit too, so there is nothing to raise.
  Game game(environment, [] {
    const rlimit eight = {8, 8};
    setrlimit(RLIMIT_NOFILE, &eight);
  });
  ExpectOneLine(game.WaitForEnd(), 1, "quenda-stapelo: cannot start: too few file descriptors");
}

// The descriptor check's bound, each side: with the limit at what the game has open at its start
// plus what the check wants free, the start goes on (to a display that cannot be reached, whose
// line it then is); one fewer is refused, saying how many were free.
TEST(StartLimits, DescriptorsAreRefusedJustBelowTheNeedAndTakenAtIt) {
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  const auto start_with_limit = [&environment](rlim_t descriptors) {
    Game game(environment,
              [descriptors] {
                // Only the standard streams, so that what is open below the limit is the same at
                // every limit: a descriptor this process inherited with a high number counts only
                // where the limit is above it.
                syscall(SYS_close_range, 3U, ~0U, 0U);
                const rlimit limit = {descriptors, descriptors};
                setrlimit(RLIMIT_NOFILE, &limit);
              },
              {"-display", "garbage"});
    return game.WaitForEnd();
  };
  // What is open at the start and what is needed, from the refusal at a limit of eight.
  const Ended low = start_with_limit(8);
  unsigned free_at_eight = 0;
  unsigned needed = 0;
  ASSERT_EQ(std::sscanf(low.stderr_text.c_str(),
                        "quenda-stapelo: cannot start: too few file descriptors: %u free of 8 "
                        "allowed (ulimit -n), %u needed",
                        &free_at_eight, &needed),
            2)
      << low.stderr_text;
  const rlim_t open_at_start = 8 - free_at_eight;
  ExpectOneLine(start_with_limit(open_at_start + needed), 1,
                "quenda-stapelo: cannot open a window on the display \"garbage\"");
  ExpectOneLine(
      start_with_limit(open_at_start + needed - 1), 1,
      "quenda-stapelo: cannot start: too few file descriptors: " + std::to_string(needed - 1) +
          " free of " + std::to_string(open_at_start + needed - 1) + " allowed");
}

TEST(StartLimits, ALowSoftDescriptorLimitIsRaisedToTheHardOne) {
  rlimit limit = {};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < 64) GTEST_SKIP() << "the hard limit itself is too low here";
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  Game game(environment, [] {
    rlimit soft = {};
    getrlimit(RLIMIT_NOFILE, &soft);
    soft.rlim_cur = 8;
    setrlimit(RLIMIT_NOFILE, &soft);
  });
  // The game's own view of its limit, once it runs (before its exec, the process is still ours).
  const std::string proc = "/proc/" + std::to_string(game.Pid());
  const std::filesystem::path binary = std::filesystem::canonical(QUENDA_GAME_BINARY);
  std::optional<unsigned long long> soft;
  for (int polls = 0; polls < kBoundMs / 10 && soft != limit.rlim_max; ++polls) {
    std::error_code no_exe;
    if (std::filesystem::read_symlink(proc + "/exe", no_exe) == binary) {
      std::ifstream file(proc + "/limits");
      for (std::string line; std::getline(file, line);)
        if (line.rfind("Max open files", 0) == 0) soft = std::stoull(line.substr(26));
    }
    if (soft != limit.rlim_max) usleep(10000);
  }
  EXPECT_EQ(soft, limit.rlim_max);
  game.Signal(SIGTERM);
  const Ended ended = game.WaitForEnd();
  EXPECT_EQ(ended.status, 0) << ended.stderr_text;
}

// A uid that no process has, so that a limit on processes counts the game's own alone.
uid_t UnusedUid() {
  for (uid_t uid = 61000 + static_cast<uid_t>(getpid() % 1000);; ++uid) {
    bool used = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream status(entry.path() / "status");
      for (std::string line; !used && std::getline(status, line);)
        used = line.rfind("Uid:", 0) == 0 && std::stoul(line.substr(4)) == uid;
      if (used) break;
    }
    if (!used) return uid;
  }
}

// The game started with a limit on the processes and threads of its user (RLIMIT_NPROC, as
// `ulimit -u` or a full pids cgroup gives), as a user that has no other process, so that the limit
// counts the game alone whatever else runs: as root, an unused uid, which runs a copy of the
// binary (and reads a copy of the sanitizers' suppressions) in a folder open to it, wherever the
// clone sits; as an ordinary user, its own uid in a user namespace of its own, where no other
// process counts. The display cannot be reached, so a start the check lets through ends with the
// display's line.
Ended StartAloneWithProcessLimit(rlim_t limit) {
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  const bool root = geteuid() == 0;
  const uid_t uid = root ? UnusedUid() : geteuid();
  const gid_t gid = root ? static_cast<gid_t>(uid) : getegid();
  std::string binary = QUENDA_GAME_BINARY;
  if (root) {
    binary = dir.Path() + "/quenda-stapelo";
    std::filesystem::copy_file(QUENDA_GAME_BINARY, binary);
    std::filesystem::permissions(
        binary, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    if (const char* options = std::getenv("LSAN_OPTIONS")) {
      std::string rewritten = options;
      const std::size_t at = rewritten.find("suppressions=");
      if (at != std::string::npos) {
        const std::size_t from = at + std::strlen("suppressions=");
        const std::size_t to = rewritten.find(':', from);
        const std::string copy = dir.Path() + "/lsan_suppressions.txt";
        std::filesystem::copy_file(rewritten.substr(from, to - from), copy);
        std::filesystem::permissions(copy, std::filesystem::perms::all);
        rewritten.replace(from, to == std::string::npos ? std::string::npos : to - from, copy);
      }
      environment.push_back("LSAN_OPTIONS=" + rewritten);
    }
  }
  // Only async-signal-safe calls between fork and exec: the maps are written by hand.
  char uid_map[32];
  char gid_map[32];
  std::snprintf(uid_map, sizeof uid_map, "%u %u 1", uid, uid);
  std::snprintf(gid_map, sizeof gid_map, "%u %u 1", gid, gid);
  Game game(
      environment,
      [root, uid, gid, limit, &uid_map, &gid_map] {
        const auto write_file = [](const char* path, const char* text) {
          const int fd = open(path, O_WRONLY | O_CLOEXEC);
          const bool written = fd >= 0 && write(fd, text, std::strlen(text)) ==
                                              static_cast<ssize_t>(std::strlen(text));
          if (fd >= 0) close(fd);
          return written;
        };
        if (root) {
          if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(125);
        } else if (unshare(CLONE_NEWUSER) != 0 || !write_file("/proc/self/setgroups", "deny") ||
                   !write_file("/proc/self/uid_map", uid_map) ||
                   !write_file("/proc/self/gid_map", gid_map)) {
          _exit(125);
        }
        const rlimit processes = {limit, limit};
        setrlimit(RLIMIT_NPROC, &processes);
      },
      {"-display", "garbage"}, binary);
  return game.WaitForEnd();
}

TEST(StartLimits, TooFewThreadsIsOneLineAndStatusOne) {
  // As `ulimit -u 1`: the game itself, and no thread more.
  const Ended ended = StartAloneWithProcessLimit(1);
  ASSERT_NE(ended.status, 125) << "cannot run the game as a user of its own here";
  ExpectOneLine(ended, 1, "quenda-stapelo: cannot start: no new thread");
}

// The thread check's bound, each side: the game and the three threads beside it that Qt's start
// takes are let through, one fewer is refused.
TEST(StartLimits, ThreadsAreRefusedJustBelowTheNeedAndTakenAtIt) {
  const Ended taken = StartAloneWithProcessLimit(4);
  ASSERT_NE(taken.status, 125) << "cannot run the game as a user of its own here";
  ExpectOneLine(taken, 1, "quenda-stapelo: cannot open a window on the display \"garbage\"");
  ExpectOneLine(StartAloneWithProcessLimit(3), 1, "quenda-stapelo: cannot start: no new thread");
}

// Started under nohup, or as a shell's background job, with SIGHUP ignored: the game keeps it
// ignored all its life, through the start's handler and the running game's, so a hangup does
// nothing; SIGTERM still ends it, and a broken pipe does not. Read from the kernel's record of the
// process's signals once the window has drawn its first frame.
TEST(Signals, AHangupIgnoredFromTheStartStaysIgnoredWhileTheGameRuns) {
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  environment.push_back("QT_LOGGING_RULES=qt.widgets.painting=true");
  Game game(environment, [] {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, nullptr);
  });
  ASSERT_TRUE(game.WaitForOutput("qt.widgets.painting: Flushing")) << "no first frame";
  const auto mask = [&game](const char* field) {
    std::ifstream status("/proc/" + std::to_string(game.Pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(field, 0) == 0)
        return std::stoull(line.substr(std::strlen(field)), nullptr, 16);
    return 0ull;
  };
  const auto bit = [](int signal_number) { return 1ull << (signal_number - 1); };
  EXPECT_TRUE(mask("SigIgn:") & bit(SIGHUP));
  EXPECT_FALSE(mask("SigCgt:") & bit(SIGHUP));
  EXPECT_TRUE(mask("SigCgt:") & bit(SIGTERM));
  // A broken pipe (the X server gone mid-write) is an error the platform reads, not death by a
  // signal; caught, not ignored, so that a program the game starts gets the default back.
  EXPECT_TRUE(mask("SigCgt:") & bit(SIGPIPE));
  EXPECT_FALSE(mask("SigIgn:") & bit(SIGPIPE));
  game.Signal(SIGTERM);
  EXPECT_EQ(game.WaitForEnd().status, 0);
}

// Start-up input that cannot give a window: each is one line and a status, never a window-less
// process that runs until killed, a trap or a crash.
struct BadStart {
  const char* name;
  std::vector<std::string> environment;  // beside the base environment
  std::vector<std::string> arguments;
  rlim_t address_space_kib;  // 0: no limit
  int status;
  const char* line;  // how the one line starts
};

void PrintTo(const BadStart& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kScaleRefused[] =
    "quenda-stapelo: QT_SCALE_FACTOR takes a number from 0.5 up, not '";
constexpr char kTooLarge[] = "quenda-stapelo: a scale factor of ";

const std::vector<BadStart> kBadStarts = {
    {"ScaleZero", {"QT_SCALE_FACTOR=0"}, {}, 0, 2, kScaleRefused},
    {"ScaleNan", {"QT_SCALE_FACTOR=nan"}, {}, 0, 2, kScaleRefused},
    {"ScaleInf", {"QT_SCALE_FACTOR=inf"}, {}, 0, 2, kScaleRefused},
    {"ScaleTiny", {"QT_SCALE_FACTOR=1e-300"}, {}, 0, 2, kScaleRefused},
    {"ScaleNoNumber", {"QT_SCALE_FACTOR=large"}, {}, 0, 2, kScaleRefused},
    {"ScaleHuge", {"QT_SCALE_FACTOR=1e308"}, {}, 0, 2, kTooLarge},
    {"ScaleHundred", {"QT_SCALE_FACTOR=100"}, {}, 0, 2, kTooLarge},
    {"ScaleInfWithZoom", {"QT_SCALE_FACTOR=inf"}, {"--zoom", "2"}, 0, 2, kScaleRefused},
    {"ScaleTooLargeOnlyWithZoom", {"QT_SCALE_FACTOR=13"}, {"--zoom", "2"}, 0, 2, kTooLarge},
    {"ScreenScaleInf",
     {"QT_SCREEN_SCALE_FACTORS=inf"},
     {},
     0,
     2,
     "quenda-stapelo: QT_SCREEN_SCALE_FACTORS takes a number from 0.5 up, not 'inf'"},
    {"ScreenScaleOfANamedScreen",
     {"QT_SCREEN_SCALE_FACTORS=DP-1=1;HDMI-1=40"},
     {},
     0,
     2,
     kTooLarge},
    {"PlatformWithoutScreen",
     {"QT_QPA_PLATFORM=linuxfb", "QT_QPA_FB_DISABLE_INPUT=1"},
     {},
     0,
     1,
     "quenda-stapelo: cannot open a window on the platform \"linuxfb\": it has no screen"},
    {"UnknownPlatformOption",
     {},
     {"-platform", "nonsense"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the platform \"nonsense\""},
    {"UnreachableDisplayOption",
     {"QT_QPA_PLATFORM=xcb", "DISPLAY=:0"},
     {"-display", "garbage"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the display \"garbage\""},
    // The edges of the scale factors taken, each side: a factor taken goes on to the display,
    // here one that cannot be reached, so its line is the display's. 24.5 is the largest step of
    // a half that keeps the game window's 176 pixels of height within 4320 (8K).
    {"ScaleHalfIsTaken",
     {"QT_QPA_PLATFORM=xcb", "QT_SCALE_FACTOR=0.5"},
     {"-display", "garbage"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the display \"garbage\""},
    {"ScaleJustBelowHalfIsRefused", {"QT_SCALE_FACTOR=0.49"}, {}, 0, 2, kScaleRefused},
    {"ScreenScaleHalfIsTaken",
     {"QT_QPA_PLATFORM=xcb", "QT_SCREEN_SCALE_FACTORS=DP-1=0.5"},
     {"-display", "garbage"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the display \"garbage\""},
    {"ScaleLargestThatFitsIsTaken",
     {"QT_QPA_PLATFORM=xcb", "QT_SCALE_FACTOR=24.5"},
     {"-display", "garbage"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the display \"garbage\""},
    {"ScaleLargestThatFitsWithZoomIsTaken",
     {"QT_QPA_PLATFORM=xcb", "QT_SCALE_FACTOR=6.125"},
     {"--zoom", "4", "-display", "garbage"},
     0,
     1,
     "quenda-stapelo: cannot open a window on the display \"garbage\""},
    {"ScaleJustAboveTheLargestIsRefused", {"QT_SCALE_FACTOR=24.55"}, {}, 0, 2, kTooLarge},
    // Just above what the threads of the start-up check take, below what the start takes.
    {"AddressSpaceTooSmall", {}, {}, 112000, 1, "quenda-stapelo: cannot start: "},
};

class BadStartTable : public ::testing::TestWithParam<BadStart> {};

TEST_P(BadStartTable, IsOneLineAndItsStatus) {
  const BadStart& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer itself reserves terabytes of address space.
  if (c.address_space_kib != 0) GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
  if (c.name == std::string("PlatformWithoutScreen") && std::filesystem::exists("/dev/fb0"))
    GTEST_SKIP() << "this machine has a framebuffer";
  TempDir dir;
  std::vector<std::string> environment = BaseEnvironment(dir);
  bool platform_set = false;
  for (const std::string& variable : c.environment)
    platform_set = platform_set || variable.rfind("QT_QPA_PLATFORM=", 0) == 0;
  if (!platform_set) environment.push_back("QT_QPA_PLATFORM=offscreen");
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  const rlim_t limit_bytes = c.address_space_kib * 1024;
  Game game(
      environment,
      [limit_bytes] {
        if (limit_bytes == 0) return;
        const rlimit limit = {limit_bytes, limit_bytes};
        setrlimit(RLIMIT_AS, &limit);
      },
      c.arguments);
  ExpectOneLine(game.WaitForEnd(), c.status, c.line);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadStartTable, ::testing::ValuesIn(kBadStarts),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A compositor that takes every connection and drops it at once: Qt's, and the game's own short
// one that asks whether the compositor draws frames. Qt's Wayland platform notices the broken
// connection either inside QApplication's constructor, a start that failed (one line, status 1),
// or a moment later on its event thread, once the start has gone through, a lost display (our
// line, status 0, after Qt's own warnings of the start, which a start that went through passes on);
// or, most often, the game's own question finds no answer first, before any window is made (a
// start that failed, the one line). Which one comes is a race, so the start is tried many times:
// a crash in any of them (it was seen once, a SIGSEGV after Qt's "Creating a fake screen") fails
// the test.
TEST(DisplayLost, WhileTheStartOpensItIsAFailedStartOrALostDisplay) {
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  if (!std::filesystem::exists(plugins.toStdString() + "/platforms/libqwayland-generic.so"))
    GTEST_SKIP() << "Qt's Wayland platform is not installed";
  TempDir dir;
  const std::string path = dir.Path() + "/wayland-dropped";
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 4), 0);
  std::vector<std::string> environment = BaseEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=wayland");
  environment.push_back("WAYLAND_DISPLAY=" + path);
  constexpr int kStarts = 40;
  for (int start = 1; start <= kStarts && !HasFailure(); ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + " of " + std::to_string(kStarts));
    Game game(environment);
    // Until the game ends (or the bound passes, which WaitForEnd reports), each connection is
    // dropped as it comes.
    std::array<pollfd, 2> watched = {pollfd{server, POLLIN, 0},
                                     pollfd{game.EndDescriptor(), POLLIN, 0}};
    while (poll(watched.data(), watched.size(), kBoundMs) > 0 && (watched[1].revents & POLLIN) == 0)
      if (watched[0].revents & POLLIN) close(accept4(server, nullptr, nullptr, SOCK_CLOEXEC));
    const Ended ended = game.WaitForEnd();
    if (ended.status == 1) {
      ExpectOneLine(ended, 1, "quenda-stapelo: cannot open a window on the display");
      continue;
    }
    EXPECT_EQ(ended.status, 0);
    std::vector<std::string> lines = Lines(ended.stderr_text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "quenda-stapelo: the connection to the display was lost");
    lines.pop_back();
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("qt.qpa.wayland: ", 0), 0u) << line;
  }
  close(server);
}

}  // namespace
