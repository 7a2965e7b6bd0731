// The terminal harness of every test and benchmark that runs a built
// program: it starts the program in a pseudo-terminal and keeps a libvterm
// model of the screen it draws, so tests can read back characters, colours,
// the cursor, the bells and the raw output, and type keys as xterm would
// send them.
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

#include "tests/common/screen_picture.h"

namespace harness {

// One screen cell as the program left it.
struct Cell {
  char32_t ch;  // code point; U+0020 for a cell never written; 0 for the
                // right half of a double-width character
  int fg;       // palette index as selected (SGR 30-37 -> 0-7, 90-97 -> 8-15,
  int bg;       // 38;5;n -> n), -1 = terminal default, -2 = direct RGB colour
  uint32_t fg_rgb, bg_rgb;  // 0xRRGGBB of a direct RGB colour, else 0
  bool blink;
  bool bold;
  int width;    // 1, 2 for a double-width character, 0 for its right half
};

class Term {
 public:
  explicit Term(int rows = 25, int cols = 80);
  ~Term();
  Term(const Term&) = delete;
  Term& operator=(const Term&) = delete;

  // Starts argv[0] (searched in PATH=/usr/bin:/bin) with a minimal
  // environment: TERM=xterm (the terminal's 16 colours, read back as
  // palette indices), LANG=C.UTF-8, PATH=/usr/bin:/bin,
  // HOME=cwd, then extra_env entries "K=V" (which may override those).
  // cwd "" = the current directory. False if the pty cannot be made, cwd
  // cannot be entered or the program cannot be executed.
  bool spawn(const std::vector<std::string>& argv, const std::string& cwd = "",
             const std::vector<std::string>& extra_env = {});
  // Before spawn: the program becomes the foreground job of a small
  // job-control parent on the terminal, so that a stop signal really stops
  // it (a session leader's own group is orphaned and ignores SIGTSTP).
  // pid() is then the program's; the parent ends with its status.
  void run_as_job(bool on) { as_job_ = on; }
  // Before spawn: the modes the terminal has when the program starts.
  void start_modes(const termios& modes);
  // The terminal's modes as they were just before the program was started.
  const termios& modes_at_start() const { return modes_at_start_; }
  // Before spawn: bytes typed into the terminal before the program starts.
  void type_ahead(std::string_view bytes) { type_ahead_ = bytes; }
  // Before spawn: the program's standard input is this file instead of the
  // terminal (which stays its controlling terminal).
  void stdin_from(const std::string& path) { stdin_path_ = path; }
  // Before spawn: the harness holds the terminal's slave side open too, so
  // that its modes and its input queue outlive the program. The terminal
  // then never hangs up when the program ends.
  void hold_terminal(bool on) { hold_ = on; }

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
  // On by default. Off drops only the device attributes answer (ESC [ ? ...
  // c), as a terminal that answers cursor reports but not that question.
  void answer_attributes(bool on) { answer_attributes_ = on; }
  // Off by default. On, the terminal has kitty's progressive keyboard
  // enhancement: it answers ESC [ ? u with ESC [ ? flags u (the flags on top
  // of its stack) and keeps the stack that ESC [ > flags u pushes and
  // ESC [ < n u pops. Off, such queries go unanswered, as in a terminal
  // that does not know them.
  void kitty_keyboard(bool on);
  // What the program sent of these, on or off, in order: "query", "push 1",
  // "pop 1".
  const std::vector<std::string>& kitty_log() const { return kitty_log_; }
  std::size_t kitty_depth() const { return kitty_stack_.size(); }
  // Cursor position reports as from a terminal that draws these code points
  // two cells wide: each one written since the last carriage return or
  // cursor position adds a column to the report. libvterm's own screen still
  // draws them in one cell.
  void wide_in_reports(std::vector<char32_t> code_points);
  int cursor_reports() const { return cursor_reports_; }  // ESC [ 6 n seen
  // On by default. Off makes the terminal take every byte as a character
  // of its own, as a terminal without UTF-8 does.
  void decode_utf8(bool on);
  // On by default: libvterm repeats the last glyph on ESC [ n b (REP). Off,
  // the terminal ignores the sequence, as one without REP does.
  void repeat_glyphs(bool on) { repeat_ = on; }
  // Off by default. On, a repeat after a glyph beyond ASCII draws nothing,
  // as in tmux, which repeats ASCII only.
  void repeat_ascii_only(bool on) { repeat_ascii_ = on; }
  int repeats() const { return repeats_; }  // ESC [ n b seen, on or off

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

  pid_t pid() const { return job_; }  // the program's
  int master_fd() const { return master_; }
  termios tty_modes() const;  // the pty's current modes
  // The same read on the slave side, opened for the purpose; false when it
  // cannot be opened or read (after hang_up()).
  bool slave_modes(termios& out) const;
  // With hold_terminal: what is left in the terminal's input queue, a
  // complete line or not, read out of it.
  std::string leftover();

  // The terminal window goes away: the master is closed, the program's
  // terminal hangs up. Nothing more is read from it.
  void hang_up();
  // Bytes written into the screen model as if the terminal had received
  // them from someone else (a shell while the program is stopped).
  void scribble(std::string_view bytes) { feed(bytes.data(), bytes.size()); }
  // Whether the terminal shows its cursor, and whether its pen (colours,
  // bold, blink, reverse) is the default one.
  bool cursor_visible() const { return cursor_visible_; }
  bool pen_is_default() const;
  // The input modes the terminal is in now, as libvterm keeps them: mouse
  // reports, bracketed paste, application cursor keys and keypad. Read by
  // having libvterm encode two keys, which go nowhere; bracketed paste, which
  // libvterm does not keep, from its last set or reset in the output.
  struct InputModes {
    bool mouse, paste, app_cursor, app_keypad;
  };
  InputModes input_modes();
  // CPU time the program used, user and system, once it was reaped (for
  // a job: its parent's, which includes the job it waited for).
  long cpu_ms() const { return cpu_ms_; }

 private:
  static void on_output(const char* s, std::size_t len, void* user);
  static int on_bell(void* user);
  static int on_termprop(VTermProp prop, VTermValue* val, void* user);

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
  pid_t pid_ = -1;             // the child reaped here
  pid_t job_ = -1;             // the program: pid_, or the job under it
  std::string slave_name_;
  bool hung_up_ = false;        // EIO/EOF on the master: no more output
  mutable bool reaped_ = false;
  mutable int status_ = -1;
  bool answer_ = true;
  bool answer_attributes_ = true;
  bool mouse_ = false;          // mouse reports on, by VTERM_PROP_MOUSE
  bool capturing_ = false;      // libvterm's own output goes to captured_
  std::string captured_;
  // Output scanned for the queries the harness answers itself.
  void scan(unsigned char b);
  enum class Scan { kText, kEsc, kCsi } scan_state_ = Scan::kText;
  std::string csi_;              // parameter bytes of the CSI being read
  char32_t utf8_cp_ = 0;
  int utf8_need_ = 0;
  bool kitty_ = false;
  std::vector<int> kitty_stack_;
  std::vector<std::string> kitty_log_;
  std::vector<char32_t> wide_;
  int wide_extra_ = 0;           // wide code points since the last CR or CUP
  int cursor_reports_ = 0;
  bool split_here_ = false;      // a query ended: hand libvterm what came so far
  bool repeat_ = true;
  bool repeat_ascii_ = false;
  bool last_ascii_ = false;      // the last glyph written was ASCII
  bool holding() const { return !repeat_ || repeat_ascii_; }
  int repeats_ = 0;
  bool drop_here_ = false;       // a REP ended that libvterm must not see
  std::string held_;             // an unfinished sequence kept from libvterm
  void write_vt(const char* data, std::size_t len);
  std::string after_split_;      // the harness's answer to that query
  bool typing_ = false;         // inside key()/unichar()
  int bells_ = 0;
  bool cursor_visible_ = true;
  bool as_job_ = false;
  std::string type_ahead_;
  std::string stdin_path_;
  bool hold_ = false;
  int slave_ = -1;              // held open with hold_terminal
  bool set_start_modes_ = false;
  termios start_modes_{};
  termios modes_at_start_{};
  mutable long cpu_ms_ = -1;
  std::string output_;
  std::string pending_input_;   // bytes for the program not yet written
};

// A fresh pseudo-terminal's modes, as the kernel sets them.
termios default_modes();
// Every field in which two sets of modes differ, one line each; empty when
// they are the same.
std::string mode_differences(const termios& want, const termios& got);
inline bool is_raw(const termios& m) { return (m.c_lflag & ICANON) == 0; }
// The VGA value of PC colour n (0xRRGGBB), and the RGB value of entry n of
// the 256-colour palette, as every terminal has them for 16-255.
uint32_t vga_rgb(int n);
uint32_t palette256_rgb(int n);
// The PC colour (0-15) a cell's colour shows: a palette index 0-15, the
// 256-colour entry nearest the VGA value, or the VGA value itself; -1 for
// anything else.
int pc_colour_shown(int index, uint32_t rgb);
// The terminal's screen as a picture, attributes by the key: a cell's
// colours and blink read back as the PC attribute that shows them.
Picture picture_of(const Term& t, const AttrKey& key);

// Whether the process is stopped (by SIGTSTP, SIGSTOP...).
bool stopped(pid_t pid);

}  // namespace harness
