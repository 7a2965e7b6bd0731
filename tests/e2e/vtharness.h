// End-to-end terminal harness: runs a program in a pseudo-terminal and keeps
// a libvterm model of the screen it draws, so tests can read back characters,
// colours, the cursor and the bells, and type keys as xterm would send them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vterm.h>

namespace e2e {

// One screen cell as the program left it.
struct Cell {
  char32_t ch;  // code point; U+0020 for a cell never written; 0 for the
                // right half of a double-width character
  int fg;       // palette index as selected (SGR 30-37 -> 0-7, 90-97 -> 8-15,
  int bg;       // 38;5;n -> n), -1 = terminal default, -2 = direct RGB colour
  bool blink;
  bool bold;
  int width;    // 1, 2 for a double-width character, 0 for its right half
};

// UTF-8 encoding of one code point.
std::string utf8(char32_t c);

class Term {
 public:
  explicit Term(int rows = 25, int cols = 80);
  ~Term();
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;

  // Starts argv[0] (searched in PATH=/usr/bin:/bin) with a minimal
  // environment: TERM=xterm-256color, LANG=C.UTF-8, PATH=/usr/bin:/bin,
  // HOME=cwd, then extra_env entries "K=V" (which may override those).
  // cwd "" = the current directory. False if the pty cannot be made, cwd
  // cannot be entered or the program cannot be executed.
  bool spawn(const std::vector<std::string>& argv, const std::string& cwd = "",
             const std::vector<std::string>& extra_env = {});

  // Raw bytes to the program.
  void send(std::string_view bytes);
  // A key or a character as xterm would send it, encoded by libvterm.
  void key(VTermKey k, VTermModifier m = VTERM_MOD_NONE);
  void unichar(uint32_t c, VTermModifier m = VTERM_MOD_NONE);
  // The same for what libvterm's macros give as int: VTERM_KEY_FUNCTION(n)
  // and OR-ed modifiers such as VTERM_MOD_CTRL | VTERM_MOD_SHIFT.
  void key(int k, int mods = VTERM_MOD_NONE);
  void unichar(uint32_t c, int mods);
  // On by default. Off drops the terminal's own replies (cursor position
  // reports, device attributes...), so the program sees a terminal that
  // never answers; send(), key() and unichar() still go through.
  void answer_queries(bool on);
  // On by default. Off makes the terminal take every byte as a character
  // of its own, as a terminal without UTF-8 does.
  void decode_utf8(bool on);

  // Feeds output into the screen until quiet_ms pass without any (or the
  // program has hung up). False if max_ms passed first.
  bool settle(int quiet_ms = 60, int max_ms = 5000);
  // Feeds output until pred() holds; false after max_ms, or as soon as the
  // program is gone and pred() still does not hold.
  bool wait_for(std::function<bool()> pred, int max_ms = 5000);
  // Until row_text(row) contains utf8 text.
  bool wait_text(int row, std::string_view text, int max_ms = 5000);

  // Screen contents, 1-based; out-of-range positions throw std::out_of_range.
  Cell cell(int col, int row) const;
  std::string row_text(int row) const;  // every column, blanks as spaces
  std::string screen_dump() const;      // all rows with numbers, and the cursor
  std::pair<int, int> cursor() const;   // (col, row)
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  int bells() const { return bells_; }
  std::size_t bytes_received() const { return output_.size(); }
  const std::string& output() const { return output_; }  // all output so far

  // New window size: TIOCSWINSZ on the pty (the program gets SIGWINCH) and
  // the screen model resized to match.
  void resize(int rows, int cols);

  // Feeds output while waiting for the program to end, then the output still
  // buffered in the pty. Exit status, 128+signal if killed by a signal, -1 if
  // still running after max_ms.
  int wait_exit(int max_ms = 5000);
  bool exited() const;  // reaped, or reapable now

  pid_t pid() const { return pid_; }
  int master_fd() const { return master_; }
  termios tty_modes() const;  // the pty's current modes

 private:
  static void on_output(const char* s, std::size_t len, void* user);
  static int on_bell(void* user);

  // One round of I/O: flushes queued input, waits up to timeout_ms for
  // output and feeds what arrives into the screen. True if output came.
  bool pump(int timeout_ms);
  void feed(const char* data, std::size_t len);
  void flush_input();
  bool reap(bool block) const;
  void check_pos(int col, int row) const;

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool hung_up_ = false;        // EIO/EOF on the master: no more output
  mutable bool reaped_ = false;
  mutable int status_ = -1;
  bool answer_ = true;
  bool typing_ = false;         // inside key()/unichar()
  int bells_ = 0;
  std::string output_;
  std::string pending_input_;   // bytes for the program not yet written
};

}  // namespace e2e
