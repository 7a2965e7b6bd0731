// The real-terminal stage: msgmaker run in real terminal emulators under
// Xvfb with real key presses, and on a Linux virtual console. Shared parts:
// the key session, its expected file, the check book and process helpers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/process.h"

namespace rt {

// Exit code that ctest reads as "skipped".
constexpr int kSkip = 77;

// ---- the session -------------------------------------------------------

// One step of the session, in key names as xdotool spells them.
struct Step {
  enum Kind { Key, Text, EscThen, Shot } kind;
  std::string arg;  // key name, text, or the screenshot's name
};

// The keys a user presses, from start to exit: F5 loads the file written
// by old_file(), then typing, ESC then a key, every editing key, F10 and
// the three answers. Shots mark where the picture is looked at. Without
// ctrl_end the Ctrl+End press is left out (the Linux console cannot be
// given a held Ctrl through its input queue).
std::vector<Step> session(bool ctrl_end);

// The data file F5 loads, and the one the session must leave behind.
std::string old_file();
std::string expected_file(bool ctrl_end);

// Milliseconds between ESC and the key after it: a person's pace.
constexpr int kEscGapMs = 200;

// ---- checks ------------------------------------------------------------

// Results of one terminal's run: each check printed as it is made.
class Book {
 public:
  explicit Book(std::string terminal) : terminal_(std::move(terminal)) {}
  void check(const std::string& name, bool ok, const std::string& detail = "");
  // Prints the summary line; returns the process's exit code.
  int finish() const;
  bool all_ok() const { return failed_ == 0; }

 private:
  std::string terminal_;
  int failed_ = 0, passed_ = 0;
};

// ---- processes and files -----------------------------------------------

struct Env {
  std::vector<std::string> set;  // "NAME=value"
};

// Through the tests' runner (tests/common/process.h), output to /dev/null:
// starts argv in a process group of its own; returns its pid.
pid_t spawn(const std::vector<std::string>& argv, const Env& env = {}, const std::string& dir = "");
// Runs argv to its end (at most timeout_ms), its output into *out; returns
// the exit status, or -1 when it timed out (it is killed then) or was
// killed.
int run(const std::vector<std::string>& argv, std::string* out = nullptr, int timeout_ms = 20000,
        const Env& env = {});
using proc::alive;
using proc::stop;
// Starts Xvfb on a display no one else holds (":N"); false when none
// comes up.
bool start_x(pid_t& pid, std::string& display);
void sleep_ms(int ms);
bool have_program(const std::string& name);

bool read_file(const std::string& path, std::string& out);
bool write_file(const std::string& path, const std::string& data);
// The first offset where two byte strings differ, with a hex view around it.
std::string describe_difference(const std::string& got, const std::string& want);

// Runs the session in a Linux virtual console, read back from its vcsa.
int run_linux_console(const std::string& msgmaker, const std::string& out_dir);
// Runs the session in the named terminal under Xvfb.
int run_x_terminal(const std::string& name, const std::string& msgmaker, const std::string& out_dir);
// Clicks and a paste through the X selection in xterm.
int run_x_pointer(const std::string& msgmaker, const std::string& out_dir);
// The window's colours in xterm with a palette of its own (xterm-vga: with
// COLORTERM=truecolor; xterm-theme: without), and in sakura, which sets
// COLORTERM itself (sakura-vga: left as it sets it; sakura-theme: cleared,
// TERM=xterm).
int run_x_palette(const std::string& name, const std::string& msgmaker, const std::string& out_dir);

}  // namespace rt
