// The fixture of the tests of the Windows build (msgmaker.exe, exectest.exe,
// msgtool.exe) run under wine in the same pseudo-terminal harness as the
// Unix programs. Wine's console turns the Win32 console calls into terminal
// output and the terminal's bytes into console key events, so the screen
// and the keys can be checked here; what wine's console cannot show is
// printed at the end of the run.
//
// Run by `make test` after the Windows build: VORNTAL_WINDOWS_BIN names the
// folder with the .exe files and WINEPREFIX the wine prefix to use.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/vtharness.h"

namespace wine_e2e {

// Generous: wine starts a process in about a second, more on a busy machine.
inline constexpr int kStartMs = 60000;
inline constexpr int kStepMs = 20000;

inline std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline void say(const std::string& line) { std::printf("[wine] %s\n", line.c_str()); }

// Wine's console draws the attribute it started with (7, light grey on
// black) in the terminal's default colours; the Unix build names them.
inline int shown_fg(const harness::Cell& c) { return c.fg < 0 ? 7 : c.fg; }
inline int shown_bg(const harness::Cell& c) { return c.bg < 0 ? 0 : c.bg; }

// One program in its own terminal and directory.
struct Session {
  harness::Term t;
  std::string dir;

  explicit Session(int rows = 25, int cols = 80) : t(rows, cols) {
    char tmpl[] = "/tmp/msgmaker-wine-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~Session() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int find_row(std::string_view text) const {
    for (int r = t.rows(); r >= 1; --r)
      if (t.row_text(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool wait_screen(std::string_view text, int max_ms = kStepMs) {
    return t.wait_for([&] { return find_row(text) != 0; }, max_ms);
  }
  // Window row y, 40 columns and a bar.
  std::string row(int y) const {
    std::string s;
    for (int x = 1; x <= 40; ++x) s += harness::utf8(t.cell(x + 19, y + 2).ch);
    return s + "|";
  }
};

class UnderWine : public ::testing::Test {
 protected:
  static inline std::string bin_dir, prefix;

  static void SetUpTestSuite() {
    bin_dir = env_or_empty("VORNTAL_WINDOWS_BIN");
    prefix = env_or_empty("WINEPREFIX");
    // One wine server for the whole run, started outside any test's
    // terminal, so that no program waits for it to come up.
    if (!prefix.empty()) (void)!std::system("WINEDEBUG=-all wineserver -p 60");
  }
  static void TearDownTestSuite() {
    if (!prefix.empty()) (void)!std::system("wineserver -k");
    // What these tests cannot see through wine's console, for a test on
    // Windows itself to look at.
    say("not shown by wine's console, so not checked here:");
    say("- the terminal hanging up: SIGHUP ends wine itself, before its console sends any event (with SIGHUP ignored, wine's console stays on the dead terminal), so the console going away is sent as an event here;");
    say("- resize events: wine's console does not pass on a change of the terminal's size, so the notice is seen only at start;");
    say("- the classic console's window grown to 80x25: under wine the console has no window of its own;");
    say("- the modes, cursor shape and colours given back at exit (wine's console restores the terminal itself);");
    say("- Ctrl+Break (a terminal has no such key), and Ctrl+C as a key: wine turns byte 3 into a control event, Windows with processed input off into a key;");
    say("- key events of a real keyboard: wine makes them from the terminal's bytes (AltGr, Alt+keypad entries, other layouts' scan codes unseen);");
    say("- ESC and a key in one burst: wine's console merges them into Alt and the key, which the Windows build takes as that chord, so the tests type them apart;");
    say("- exectest's wait with standard input redirected: wine's console then no longer reads the terminal's keys;");
    say("- sound: wine's Beep rings the terminal's bell, so a tone's pitch goes unheard;");
    say("- colour 7 on 0 as SGR 37/40: wine draws the console's start attribute in the terminal's default colours.");
  }
  void SetUp() override {
    ASSERT_FALSE(bin_dir.empty()) << "VORNTAL_WINDOWS_BIN must name the folder of the Windows build's programs";
    ASSERT_FALSE(prefix.empty()) << "WINEPREFIX must name the wine prefix";
    ASSERT_TRUE(std::filesystem::exists(bin_dir + "/msgmaker.exe")) << bin_dir;
  }

  static std::vector<std::string> wine_env() { return {"WINEPREFIX=" + prefix, "WINEDEBUG=-all"}; }

  // msgmaker.exe under wine, up to its first complete screen.
  static void start_wine(Session& r) {
    ASSERT_TRUE(r.t.spawn({"wine", bin_dir + "/msgmaker.exe"}, r.dir, wine_env()));
    ASSERT_TRUE(r.t.wait_for([&] { return r.t.cursor() == std::pair{20, 3} && r.t.row_text(19).find("240") != std::string::npos; },
                             kStartMs))
        << r.t.screen_dump();
    r.t.settle(200, kStepMs);
  }
  // The Unix build, as the reference for the same keys.
  static void start_unix(Session& r) {
    ASSERT_TRUE(r.t.spawn({MSGMAKER_BIN}, r.dir));
    ASSERT_TRUE(r.t.wait_for([&] { return r.t.cursor() == std::pair{20, 3} && r.t.row_text(19).find("240") != std::string::npos; }))
        << r.t.screen_dump();
    r.t.settle(60);
  }

  // Bytes typed, then the output let settle; wine's console forwards keys
  // and redraws with some delay of its own.
  static void keys(Session& r, std::string_view bytes) {
    r.t.send(bytes);
    r.t.settle(200, kStepMs);
  }
  static void key(Session& r, int k) {
    r.t.key(k);
    r.t.settle(200, kStepMs);
  }
  // F10 and the first two answers, each at its question; returns at the
  // last question.
  static void to_last_question(Session& r, const std::string& lines, const std::string& signature) {
    r.t.key(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(r.wait_screen("Number of lines to write: ")) << r.t.screen_dump();
    keys(r, lines + "\r");
    ASSERT_TRUE(r.wait_screen("Signature string: ")) << r.t.screen_dump();
    keys(r, signature + "\r");
    ASSERT_TRUE(r.wait_screen("Filename to exec: ")) << r.t.screen_dump();
  }
  // ESC and the next key, apart as a person types them.
  static void esc_then(Session& r, std::string_view bytes) {
    r.t.send("\x1b");
    r.t.settle(500, kStepMs);
    keys(r, bytes);
  }
};


// The same key script for both builds: typing, a wrap, ESC then a key, the
// cursor keys, a line operation, F10 and the three answers.
inline void edit_session(Session& r, void (*keys)(Session&, std::string_view), void (*key)(Session&, int),
                  void (*esc_then)(Session&, std::string_view)) {
  keys(r, "Hello, Windows");
  esc_then(r, "A");   // the code of 'A' itself, put in literally
  esc_then(r, "\x01");  // Ctrl+A: code 1, the smiling face
  key(r, VTERM_KEY_ENTER);
  keys(r, std::string(40, 'w') + "x");  // wraps to the next row
  key(r, VTERM_KEY_UP);
  key(r, VTERM_KEY_HOME);
  key(r, VTERM_KEY_DEL);
  key(r, VTERM_KEY_FUNCTION(1));  // centre the row
  r.t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(r.wait_screen("Number of lines to write: ")) << r.t.screen_dump();
  keys(r, "3\r");
  ASSERT_TRUE(r.wait_screen("Signature string: ")) << r.t.screen_dump();
  keys(r, "Made under wine\r");
  ASSERT_TRUE(r.wait_screen("Filename to exec: ")) << r.t.screen_dump();
  keys(r, "exectest.exe\r");
}

}  // namespace wine_e2e
