// Preloaded into msgmaker by end-to-end tests of its save. Its calls on
// files other than the terminal can be slowed, so that a signal sent at a
// random moment after the last answer lands inside the save, or one of
// them made to fail:
//   SAVE_SHIM_PAUSE_US=n     each call waits n microseconds first
//   SAVE_SHIM_FAIL=op:nth:e  the nth call of op (mkstemp, write, fchmod,
//                            fsync, close, rename) fails with errno e
// Everything else is the system's own.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Settings {
  long pause_us = 0;
  char fail_op[16] = {};
  int fail_nth = 0;
  int fail_errno = 0;
  Settings() {
    if (const char* p = std::getenv("SAVE_SHIM_PAUSE_US")) pause_us = std::atol(p);
    if (const char* f = std::getenv("SAVE_SHIM_FAIL")) {
      if (std::sscanf(f, "%15[a-z]:%d:%d", fail_op, &fail_nth, &fail_errno) != 3) fail_nth = 0;
    }
  }
};

const Settings& settings() {
  static const Settings s;
  return s;
}

// Counts a call of op; true when it is the one to fail, with errno set.
bool enter(const char* op, int& count) {
  const Settings& s = settings();
  if (s.pause_us > 0) {
    timespec ts{s.pause_us / 1000000, (s.pause_us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
  }
  if (++count != s.fail_nth || std::strcmp(op, s.fail_op) != 0) return false;
  errno = s.fail_errno;
  return true;
}

bool is_plain_file(int fd) {
  struct stat st{};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" {

int mkstemp(char* name_template) {
  static const auto real = next<int (*)(char*)>("mkstemp");
  static int count = 0;
  if (enter("mkstemp", count)) return -1;
  return real(name_template);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  static int count = 0;
  if (is_plain_file(fd) && enter("write", count)) return -1;
  return real(fd, buf, n);
}

int fchmod(int fd, mode_t mode) {
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  static int count = 0;
  if (enter("fchmod", count)) return -1;
  return real(fd, mode);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  static int count = 0;
  if (enter("fsync", count)) return -1;
  return real(fd);
}

// A close that fails has released the file all the same, as on Linux.
int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  static int count = 0;
  if (is_plain_file(fd) && enter("close", count)) {
    real(fd);
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  static int count = 0;
  if (enter("rename", count)) return -1;
  return real(from, to);
}

}  // extern "C"
