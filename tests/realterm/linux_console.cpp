// The session on a Linux virtual console (/dev/tty1). msgmaker runs with
// the console as its controlling terminal; the keys go into the console's
// input queue (TIOCSTI) as its keyboard sends them; the screen is read back
// from /dev/vcsa1, a font position and an attribute per cell, and compared
// with the screen buffer that the same keys give in memory. The console is
// left as it was found: its screen, cursor and modes.
#include <dirent.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "console/pc/console.h"
#include "console/pc/cp437.h"
#include "console/vt/frame.h"
#include "console/unix/probe_terminal.h"
#include "msgmaker/editor.h"
#include "tests/common/scripted_backend.h"
#include "stage.h"

// ---- the expected screens: the same keys run in memory -----------------

namespace {

struct Stop {};

struct Script {
  std::size_t f10_at = 0;  // keys handed out before F10
  uint8_t editor[con::kScreenBytes];   // the screen when F10 is read
  uint8_t dialogue[con::kScreenBytes]; // ... when the first answer is read
};

Script g_script;

// At every key read of the scripted backend: the screens at F10 and at the
// first answer are kept; nothing further is compared, the save is not run.
void keep_screens() {
  Script& s = g_script;
  const std::size_t taken = static_cast<std::size_t>(fake::rec().taken);
  if (taken == s.f10_at) std::memcpy(s.editor, con::state().screen, con::kScreenBytes);
  if (taken == s.f10_at + 1) {
    std::memcpy(s.dialogue, con::state().screen, con::kScreenBytes);
    throw Stop{};
  }
}

}  // namespace

namespace rt {
namespace {

struct KeyForm {
  const char* name;
  con::KeyEvent key;  // as the console's read_key gives it
  // As the Linux console's keyboard sends it, in the application cursor
  // mode that msgmaker sets (the cursor keys as ESC O A .. D).
  const char* bytes;
};

constexpr KeyForm kKeys[] = {
    {"F1", {0, 59, false}, "\x1b[[A"},      {"F5", {0, 63, false}, "\x1b[[E"},
    {"F7", {0, 65, false}, "\x1b[18~"},     {"F8", {0, 66, false}, "\x1b[19~"},
    {"F10", {0, 68, false}, "\x1b[21~"},    {"Home", {0, 71, false}, "\x1b[1~"},
    {"Up", {0, 72, false}, "\x1bOA"},       {"Left", {0, 75, false}, "\x1bOD"},
    {"Right", {0, 77, false}, "\x1bOC"},    {"End", {0, 79, false}, "\x1b[4~"},
    {"Down", {0, 80, false}, "\x1bOB"},     {"Insert", {0, 82, false}, "\x1b[2~"},
    {"Delete", {0, 83, false}, "\x1b[3~"},  {"Return", {13, 0, false}, "\r"},
    {"BackSpace", {8, 0, false}, "\x7f"},   {"Escape", {27, 0, false}, "\x1b"},
    {"asciitilde", {'~', 0, false}, "~"},
};

const KeyForm* key_form(const std::string& name) {
  for (const KeyForm& k : kKeys)
    if (name == k.name) return &k;
  return nullptr;
}

// Runs the session's keys through the editor in memory, from the start-up
// screen, in the current folder (F5 reads its vorntal2.dat).
bool expected_screens(const std::vector<Step>& steps) {
  Script& s = g_script;
  s = Script{};
  fake::reset();
  fake::rec().run_out = fake::RunOut::kThrow;
  std::size_t keys = 0;
  for (const Step& st : steps) {
    if (st.kind == Step::Shot) continue;
    if (st.kind == Step::Text) {
      fake::type(st.arg);
      keys += st.arg.size();
      continue;
    }
    if (st.kind == Step::EscThen) {
      fake::key(27);
      ++keys;
    }
    const KeyForm* k = key_form(st.arg);
    if (!k) return false;
    if (st.arg == "F10") s.f10_at = keys;
    fake::push_key(k->key);
    ++keys;
  }
  fake::rec().before_key = keep_screens;
  try {
    mm::g = mm::Globals{};
    mm::draw_editor_screen();
    mm::editing_loop();
    mm::save_dialogue();
  } catch (const Stop&) {
  } catch (const fake::OutOfKeys&) {
  } catch (const fake::Exit&) {
  }
  return static_cast<std::size_t>(fake::rec().taken) == s.f10_at + 1;
}

struct Console {
  int tty = -1, vcsa = -1;
  int lock = -1;  // the descriptor that holds the lock on /dev/tty1
  int rows = 0, cols = 0;
  std::string saved_screen;  // the whole vcsa, header included
  termios saved_modes{};
  // Font positions that show each code point, from the console's map.
  std::map<char32_t, std::vector<int>> font;
};

bool read_vcsa(const Console& c, std::string& out) {
  char buf[4 + 2 * 256 * 256];
  const ssize_t n = pread(c.vcsa, buf, sizeof buf, 0);
  if (n < 4) return false;
  out.assign(buf, static_cast<std::size_t>(n));
  return true;
}

void load_font_map(Console& c, con::GlyphLimits& limits) {
  static unipair pairs[16384];
  unimapdesc d{};
  d.entry_ct = sizeof pairs / sizeof pairs[0];
  d.entries = pairs;
  if (ioctl(c.tty, GIO_UNIMAP, &d) != 0) return;
  static char32_t have[16384];
  for (unsigned i = 0; i < d.entry_ct; ++i) {
    c.font[pairs[i].unicode].push_back(pairs[i].fontpos);
    have[i] = pairs[i].unicode;
  }
  con::glyphs_font_has(limits, have, d.entry_ct);
}

// Compares the console's top-left 80x25 cells with the screen buffer: the
// attribute byte exactly, the character as the font position of what
// msgmaker draws for the code (its glyph, or the stand-in where the font
// lacks it).
void compare(Book& book, const Console& c, const std::string& check, const uint8_t* want,
             const char32_t* drawn, const std::string& dump) {
  std::string got;
  if (!read_vcsa(c, got)) {
    book.check(check, false, "cannot read /dev/vcsa1");
    return;
  }
  int bad = 0;
  std::string first;
  FILE* f = std::fopen(dump.c_str(), "w");
  for (int row = 1; row <= con::kRows; ++row) {
    for (int col = 1; col <= con::kCols; ++col) {
      const std::size_t at = 4 + 2 * (static_cast<std::size_t>(row - 1) * c.cols + (col - 1));
      const int gch = static_cast<unsigned char>(got[at]), gat = static_cast<unsigned char>(got[at + 1]);
      const int code = want[con::cell_offset(col, row)];
      const int wat = want[con::cell_offset(col, row) + 1];
      const auto it = c.font.find(drawn[code]);
      bool char_ok = it == c.font.end();  // not in the map: shown as the console's replacement
      if (!char_ok)
        for (int pos : it->second) char_ok = char_ok || pos == gch;
      if (f) std::fprintf(f, "%02x%c%02x ", gch, gat == wat && char_ok ? ':' : '!', gat);
      if (char_ok && gat == wat) continue;
      if (bad++ == 0) {
        char b[160];
        std::snprintf(b, sizeof b, "cell (%d,%d) holds font position %d, attribute 0x%02x; want code %d, attribute 0x%02x",
                      col, row, gch, gat, code, wat);
        first = b;
      }
    }
    if (f) std::fputc('\n', f);
  }
  if (f) std::fclose(f);
  book.check(check, bad == 0, std::to_string(bad) + " cells differ, first " + first + "; cells in " + dump);
}

// The glyphs that the console does not advance one column for, found out
// by msgmaker's own start-up questions, asked on the console in raw mode.
int g_probe_tty = -1;

void send_probe(con::OutBuf& out) {
  (void)!write(g_probe_tty, out.data, out.len);
  out.clear();
}

void measure_widths(const Console& c, con::GlyphLimits& limits) {
  termios raw = c.saved_modes;
  cfmakeraw(&raw);
  if (tcsetattr(c.tty, TCSANOW, &raw) != 0) return;
  static con::OutBuf out;
  uint8_t typed_buf[256];
  con::TypedAhead typed{typed_buf, sizeof typed_buf, 0};
  g_probe_tty = c.tty;
  limits = con::probe_terminal(c.tty, c.cols, out, send_probe, typed).limits;
  (void)!write(c.tty, "\r\x1b[K", 4);
  tcsetattr(c.tty, TCSANOW, &c.saved_modes);
}

void inject(const Console& c, const std::string& bytes) {
  for (char ch : bytes) ioctl(c.tty, TIOCSTI, &ch);
}

void press(const Console& c, const Step& s) {
  switch (s.kind) {
    case Step::Text:
      for (char ch : s.arg) {
        inject(c, std::string(1, ch));
        sleep_ms(30);
      }
      break;
    case Step::EscThen:
      inject(c, "\x1b");
      sleep_ms(kEscGapMs);
      [[fallthrough]];
    case Step::Key:
      inject(c, key_form(s.arg)->bytes);
      sleep_ms(120);
      break;
    case Step::Shot:
      break;
  }
}

// The console as it was: its modes, its screen and cursor, no input left.
void restore(const Console& c) {
  tcsetattr(c.tty, TCSANOW, &c.saved_modes);
  tcflush(c.tty, TCIFLUSH);
  // Colours, cursor and keypad modes as a console starts, then the cells
  // and, through the header, the cursor position.
  const char modes[] = "\x1b[0m\x1b[?25h\x1b[?1l\x1b>";
  (void)!write(c.tty, modes, sizeof modes - 1);
  tcdrain(c.tty);
  (void)!pwrite(c.vcsa, c.saved_screen.data(), c.saved_screen.size(), 0);
}

// The pid of a process that has the console as its controlling terminal (a
// login, a desktop), or 0: keys put into the console then would reach it.
int console_user() {
  DIR* d = opendir("/proc");
  if (!d) return 0;
  int found = 0;
  while (dirent* e = readdir(d)) {
    const int pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::string stat;
    if (!read_file("/proc/" + std::string(e->d_name) + "/stat", stat)) continue;
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    // After the name: state, ppid, pgrp, session, tty_nr.
    int ppid = 0, pgrp = 0, session = 0, tty_nr = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + paren + 1, " %c %d %d %d %d", &state, &ppid, &pgrp, &session, &tty_nr) == 5 &&
        tty_nr == static_cast<int>(makedev(4, 1))) {
      found = pid;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

int run_linux_console(const std::string& msgmaker, const std::string& out_dir) {
  Console c;
  const char* why = nullptr;
  int mode = 0;
  if (geteuid() != 0) {
    why = "not root";
  } else if ((c.tty = open("/dev/tty1", O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    why = "/dev/tty1 cannot be opened";
  } else if (ioctl(c.tty, KDGETMODE, &mode) != 0) {
    why = "/dev/tty1 is no virtual console";
  } else if (mode != KD_TEXT) {
    why = "/dev/tty1 is in graphics mode (a desktop runs there)";
  } else if ((c.vcsa = open("/dev/vcsa1", O_RDWR | O_CLOEXEC)) < 0) {
    why = "/dev/vcsa1 cannot be opened";
  }
  if (why) {
    std::printf("realterm linux-console: skipped: %s\n", why);
    return kSkip;
  }
  // One user of the console at a time, whichever checkout runs the stage.
  bool locked = false;
  for (int waited = 0; !(locked = flock(c.tty, LOCK_EX | LOCK_NB) == 0) && waited < 200000; waited += 250)
    sleep_ms(250);
  if (!locked) {
    std::printf("realterm linux-console: skipped: another run holds /dev/tty1\n");
    return kSkip;
  }
  // The run before ours made tty1 its child's controlling terminal; that
  // child's exit hung the line up, and with it every descriptor opened
  // before, ours too. The old one keeps the lock; a fresh one does the work.
  c.lock = c.tty;
  if ((c.tty = open("/dev/tty1", O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    std::printf("realterm linux-console: skipped: /dev/tty1 cannot be opened again\n");
    return kSkip;
  }
  if (const int pid = console_user()) {
    std::printf("realterm linux-console: skipped: /dev/tty1 is in use (process %d runs there)\n", pid);
    return kSkip;
  }
  if (!read_vcsa(c, c.saved_screen) || tcgetattr(c.tty, &c.saved_modes) != 0) {
    std::printf("realterm linux-console: skipped: the console's screen or modes cannot be read\n");
    return kSkip;
  }
  c.rows = static_cast<unsigned char>(c.saved_screen[0]);
  c.cols = static_cast<unsigned char>(c.saved_screen[1]);
  // TIOCSTI may be switched off (dev.tty.legacy_tiocsti); try a byte.
  const char probe = ' ';
  if (ioctl(c.tty, TIOCSTI, &probe) != 0) {
    std::printf("realterm linux-console: skipped: TIOCSTI is refused (%s)\n", std::strerror(errno));
    return kSkip;
  }
  tcflush(c.tty, TCIFLUSH);
  if (c.rows < con::kRows || c.cols < con::kCols) {
    std::printf("realterm linux-console: skipped: the console is %dx%d, smaller than 80x25\n", c.cols, c.rows);
    return kSkip;
  }

  const std::string dir = out_dir + "/linux-console", work = dir + "/work";
  run({"rm", "-rf", dir});
  mkdir(dir.c_str(), 0755);
  mkdir(work.c_str(), 0755);
  write_file(work + "/vorntal2.dat", old_file());
  std::printf("realterm linux-console: /dev/tty1, %dx%d; cells read back into %s\n", c.cols, c.rows, dir.c_str());

  Book book("linux-console");
  const std::vector<Step> steps = session(false);
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(work.c_str()) != 0) return 1;
  const bool computed = expected_screens(steps);
  if (chdir(here) != 0) return 1;
  if (!computed) {
    book.check("session", false, "the session's keys do not reach the dialogue in memory");
    return book.finish();
  }
  con::GlyphLimits limits;
  load_font_map(c, limits);
  measure_widths(c, limits);
  char32_t drawn[256];
  con::glyphs_choose(limits, drawn);

  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int fd = open("/dev/tty1", O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 1) != 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl(msgmaker.c_str(), msgmaker.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // Ready when the window shows: attribute 28 at its top-left cell.
  for (int w = 0; w < 20000; w += 100) {
    std::string s;
    if (read_vcsa(c, s) && static_cast<unsigned char>(s[4 + 2 * (2 * c.cols + 19) + 1]) == 0x1c) break;
    sleep_ms(100);
  }
  sleep_ms(300);

  for (const Step& s : steps) {
    if (s.kind != Step::Shot) {
      press(c, s);
      continue;
    }
    sleep_ms(1500);
    const uint8_t* want = s.arg == "editor" ? g_script.editor : g_script.dialogue;
    compare(book, c, "screen-" + s.arg, want, drawn, dir + "/" + s.arg + ".cells");
  }

  int status = -1;
  for (int w = 0; w < 30000; w += 100) {
    int st = 0;
    if (waitpid(child, &st, WNOHANG) == child) {
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    sleep_ms(100);
  }
  if (status < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  restore(c);
  book.check("status", status == 0, status < 0 ? "msgmaker did not end" : "exit status " + std::to_string(status));
  std::string saved;
  const bool have = read_file(work + "/vorntal2.dat", saved);
  const std::string want = expected_file(false);
  book.check("file", have && saved == want,
             !have ? "vorntal2.dat is missing" : describe_difference(saved, want) + "\n      kept: " + work + "/vorntal2.dat");
  return book.finish();
}

}  // namespace rt
