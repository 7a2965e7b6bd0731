// Runs msgmaker in an 80x25 pseudo-terminal, types a short sample message
// and writes the screen as the terminal shows it: every cell's code point
// and colours, and the cursor. scripts/screenshot turns that into the
// README's picture.
//
//   screen_capture OUT [MSGMAKER]
//
// OUT gets lines "screen COLS ROWS", "cursor COL ROW" and one
// "cell COL ROW CODEPOINT FG BG" per cell (palette indices, -1 = default).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgmaker/screen_layout.h"
#include "tests/e2e/vtharness.h"

namespace {

constexpr int kWaitMs = 20000;  // generous: the machine may be busy

// One step of the sample session: bytes to type, sent after a pause when
// they follow ESC, so the program takes the ESC alone.
struct Step {
  std::string bytes;
  bool after_esc = false;
};

const char* const kF1 = "\x1bOP";

// The sample: a centred greeting, two lines of text and a row of glyphs
// entered with ESC (Ctrl+C, Ctrl+A, Enter and three box-drawing keys).
std::vector<Step> sample_session() {
  std::vector<Step> s;
  auto type = [&](const std::string& text) { s.push_back({text}); };
  auto esc = [&](const std::string& key) {
    s.push_back({"\x1b"});
    s.push_back({key, true});
  };
  type("Greetings from the VORNtal2 board!");
  type(kF1);
  type("\r\r");
  type("Type a message of up to 20 lines here,");
  type("\r");
  type("then press F10 to save it.");
  type("\r\r");
  esc("\x03");
  type(" ");
  esc("\x01");
  type(" ");
  esc("\r");
  type(" ");
  esc("\u2554");
  esc("\u2550");
  esc("\u2557");
  type(kF1);
  type("\r\r");
  return s;
}

// What the window rows show afterwards, from the top; the rest are blank.
const std::vector<std::string> kExpectedRows = {
    "   Greetings from the VORNtal2 board!",
    "",
    "Type a message of up to 20 lines here,",
    "then press F10 to save it.",
    "",
    "               \u2665 \u263a \u266a \u2554\u2550\u2557",
};

std::string window_row(const e2e::Term& t, int y) {
  std::string s;
  for (int x = 1; x <= 40; ++x) s += e2e::utf8(t.cell(mm::win_screen_col(x), mm::win_screen_row(y)).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool window_as_expected(const e2e::Term& t) {
  for (int y = 1; y <= 20; ++y) {
    const std::string want = y <= static_cast<int>(kExpectedRows.size()) ? kExpectedRows[y - 1] : "";
    if (window_row(t, y) != want) return false;
  }
  return t.cursor() == std::pair{20, 3 + 7};
}

bool write_screen(const e2e::Term& t, const std::string& path) {
  std::ofstream out(path);
  out << "screen " << t.cols() << ' ' << t.rows() << '\n';
  out << "cursor " << t.cursor().first << ' ' << t.cursor().second << '\n';
  for (int row = 1; row <= t.rows(); ++row) {
    for (int col = 1; col <= t.cols(); ++col) {
      const e2e::Cell c = t.cell(col, row);
      out << "cell " << col << ' ' << row << ' ' << static_cast<uint32_t>(c.ch) << ' ' << c.fg << ' '
          << c.bg << '\n';
    }
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT [MSGMAKER]\n", argv[0]);
    return 2;
  }
  const std::string out_path = argv[1];
  // Absolute, as the program starts in a directory of its own.
  const std::string program = std::filesystem::absolute(argc == 3 ? argv[2] : MSGMAKER_BIN).string();

  char tmpl[] = "/tmp/msgmaker-capture-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;
  int status = 1;
  {
    e2e::Term t;
    if (!t.spawn({program}, dir)) {
      std::fprintf(stderr, "screen_capture: cannot start %s\n", program.c_str());
    } else if (!t.wait_for([&] { return t.cursor() == std::pair{20, 3} && t.row_text(19).find("240") != std::string::npos; },
                           kWaitMs)) {
      std::fprintf(stderr, "screen_capture: the start-up screen did not appear:\n%s", t.screen_dump().c_str());
    } else {
      for (const Step& step : sample_session()) {
        // ESC and the key after it reach the program apart, as typed.
        t.settle(step.after_esc ? 150 : 30, kWaitMs);
        t.send(step.bytes);
      }
      if (!t.wait_for([&] { return window_as_expected(t); }, kWaitMs)) {
        std::fprintf(stderr, "screen_capture: the sample message did not come out as expected:\n%s",
                     t.screen_dump().c_str());
      } else {
        t.settle(100, kWaitMs);
        if (write_screen(t, out_path)) {
          status = 0;
        } else {
          std::fprintf(stderr, "screen_capture: cannot write %s\n", out_path.c_str());
        }
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
