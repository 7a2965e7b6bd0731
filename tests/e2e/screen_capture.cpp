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

#include "tests/common/session.h"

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

bool window_as_expected(const harness::MsgmakerSession& s) {
  for (int y = 1; y <= mm::kWinHeight; ++y) {
    const std::string want = y <= static_cast<int>(kExpectedRows.size()) ? kExpectedRows[y - 1] : "";
    std::string got = s.window_row(y);
    while (!got.empty() && got.back() == ' ') got.pop_back();
    if (got != want) return false;
  }
  return s.window_cursor() == std::pair{1, 8};
}

bool write_screen(const harness::Term& t, const std::string& path) {
  std::ofstream out(path);
  out << "screen " << t.cols() << ' ' << t.rows() << '\n';
  out << "cursor " << t.cursor().first << ' ' << t.cursor().second << '\n';
  for (int row = 1; row <= t.rows(); ++row) {
    for (int col = 1; col <= t.cols(); ++col) {
      const harness::Cell c = t.cell(col, row);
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

  int status = 1;
  {
    harness::MsgmakerSession s;
    harness::Term& t = s.t;
    if (!s.start({program}, kWaitMs)) {
      std::fprintf(stderr, "screen_capture: %s did not start or its start-up screen did not appear:\n%s",
                   program.c_str(), t.screen_dump().c_str());
    } else {
      for (const Step& step : sample_session()) {
        // ESC and the key after it reach the program apart, as typed.
        t.settle(step.after_esc ? 150 : 30, kWaitMs);
        t.send(step.bytes);
      }
      if (!t.wait_for([&] { return window_as_expected(s); }, kWaitMs)) {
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
  return status;
}
