// Preloaded into msgmaker by the kill tests: each call of a save waits a
// little before it is made, so that a signal sent at a random moment after
// the last answer lands inside the save. The calls themselves are the
// system's own.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

void pause_a_little() {
  timespec ts{0, 300 * 1000};
  nanosleep(&ts, nullptr);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int mkstemp(char* name_template) {
  static const auto real = next<int (*)(char*)>("mkstemp");
  pause_a_little();
  return real(name_template);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!isatty(fd)) pause_a_little();  // the terminal's output runs at full speed
  return real(fd, buf, n);
}

int fchmod(int fd, mode_t mode) {
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  pause_a_little();
  return real(fd, mode);
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  pause_a_little();
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  pause_a_little();
  return real(from, to);
}

}  // extern "C"
