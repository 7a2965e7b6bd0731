// realterm_stage TERMINAL MSGMAKER OUT_DIR
//
// Runs one user session of msgmaker in a real terminal and judges it by the
// file it saved, its exit status and what the terminal shows. TERMINAL is
// one of xterm, urxvt, st, tmux, screen (X terminals under Xvfb) or
// linux-console. Exit 0: all checks passed (or failed as expected); 1: a
// check failed; 77: the terminal cannot be had here (skipped).
#include <limits.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stage.h"

namespace rt {
namespace {

struct Expected {
  const char* terminal;
  const char* check;
  const char* waits_for;
};

// Checks that fail until a fix is in, as {terminal, check, the fix}: the one
// list of them, printed at the start of every run. An entry is taken off
// when its check passes (an XPASS fails the run). None wait now.
constexpr std::array<Expected, 0> kExpectedFailures{};

const Expected* expected_failure(const std::string& terminal, const std::string& check) {
  for (const Expected& e : kExpectedFailures)
    if (terminal == e.terminal && check == e.check) return &e;
  return nullptr;
}

}  // namespace

void print_expected_failures() {
  std::printf("expected failures (checks waiting for a fix):%s\n", kExpectedFailures.empty() ? " none" : "");
  for (const Expected& e : kExpectedFailures) std::printf("  %-14s %-16s %s\n", e.terminal, e.check, e.waits_for);
  std::fflush(stdout);
}

void Book::check(const std::string& name, bool ok, const std::string& detail) {
  const Expected* x = expected_failure(terminal_, name);
  const char* tail = detail.empty() ? "" : ": ";
  if (ok && !x) {
    ++passed_;
    std::printf("PASS  %s %s\n", terminal_.c_str(), name.c_str());
  } else if (ok) {
    ++failed_;
    std::printf("XPASS %s %s: passes now; take it off the expected-failure list (%s)\n", terminal_.c_str(),
                name.c_str(), x->waits_for);
  } else if (x) {
    ++xfailed_;
    std::printf("XFAIL %s %s (waits for %s)%s%s\n", terminal_.c_str(), name.c_str(), x->waits_for, tail,
                detail.c_str());
  } else {
    ++failed_;
    std::printf("FAIL  %s %s%s%s\n", terminal_.c_str(), name.c_str(), tail, detail.c_str());
  }
  std::fflush(stdout);
}

int Book::finish() const {
  std::printf("%s: %d passed, %d failed, %d expected failures\n", terminal_.c_str(), passed_, failed_, xfailed_);
  return failed_ == 0 ? 0 : 1;
}

}  // namespace rt

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TERMINAL MSGMAKER OUT_DIR\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string terminal = argv[1];
  mkdir(argv[3], 0755);
  // Absolute: the programs run in folders of their own.
  char bin[PATH_MAX], dir[PATH_MAX];
  if (!realpath(argv[2], bin) || !realpath(argv[3], dir)) {
    std::fprintf(stderr, "%s: no such file: %s or %s\n", argv[0], argv[2], argv[3]);
    return 2;
  }
  const std::string msgmaker = bin, out = dir;
  rt::print_expected_failures();
  if (terminal == "linux-console") return rt::run_linux_console(msgmaker, out);
  if (terminal == "xterm-mouse") return rt::run_x_pointer(msgmaker, out);
  return rt::run_x_terminal(terminal, msgmaker, out);
}
