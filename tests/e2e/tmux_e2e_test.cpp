// msgmaker through a real tmux, which repeats only ASCII characters: rows
// of one box, block or shade glyph must come out whole after every redraw
// that sends them as runs (F5, F8, Ctrl+Z), read back with capture-pane.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/data_file.h"
#include "tests/common/process.h"
#include "tests/common/temp_dir.h"

namespace {

class Tmux {
 public:
  explicit Tmux(std::string dir) : dir_(std::move(dir)), socket_("msgmaker-test-" + std::to_string(getpid())) {}
  ~Tmux() { tmux({"kill-server"}); }

  proc::Result tmux(const std::vector<std::string>& args) const {
    proc::Launch l;
    l.argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    l.argv.insert(l.argv.end(), args.begin(), args.end());
    l.dir = dir_;
    l.env = {"TMUX=", "COLORTERM="};
    return proc::run(l, 10000);
  }
  std::vector<std::string> screen() const {
    const std::string out = tmux({"capture-pane", "-p", "-N", "-t", "s"}).out;
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < out.size()) {
      const std::size_t nl = out.find('\n', at);
      rows.push_back(out.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    return rows;
  }
  // The screen once it holds text in row `row` (1-based; 0: any), or
  // after 5 s.
  bool wait_for(int row, const std::string& text) const {
    for (int waited = 0; waited < 5000; waited += 50) {
      const std::vector<std::string> s = screen();
      for (int r = 1; r <= static_cast<int>(s.size()); ++r)
        if ((row == 0 || r == row) && s[r - 1].find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string dump() const {
    std::string d;
    for (const std::string& r : screen()) d += r + "|\n";
    return d;
  }

 private:
  std::string dir_, socket_;
};

// Window row y as a UTF-8 string of its 40 cells, cut from the screen row.
std::string window_row(const std::vector<std::string>& screen, int y) {
  if (static_cast<int>(screen.size()) < y + 2) return "";
  const std::string& line = screen[y + 1];
  // Columns 20-59: skip 19 cells, take 40; every cell is one code point.
  std::size_t at = 0;
  std::string out;
  for (int cell = 0; cell < 59 && at < line.size(); ++cell) {
    std::size_t len = 1;
    const unsigned char b = static_cast<unsigned char>(line[at]);
    if (b >= 0xF0) len = 4; else if (b >= 0xE0) len = 3; else if (b >= 0xC0) len = 2;
    if (cell >= 19) out += line.substr(at, len);
    at += len;
  }
  return out;
}

std::string repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

TEST(MsgmakerInTmux, RunsOfOneGlyphDrawnWhole) {
  proc::Launch version;
  version.argv = {"tmux", "-V"};
  if (proc::run(version).exit_code != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // Rows of full blocks, light shade and double lines (codes 219, 176,
  // 205), each 40 long; a short run in between.
  const std::string block(40, '\xdb'), shade(40, '\xb0'), line(40, '\xcd');
  const std::string row4 = std::string("ab") + std::string(10, '\xdb') + std::string(28, ' ');
  dir.write("vorntal2.dat", data_file("", "", block + shade + line + row4));
  const std::vector<std::string> want = {repeat("\u2588", 40), repeat("\u2591", 40), repeat("\u2550", 40),
                                         "ab" + repeat("\u2588", 10) + std::string(28, ' ')};
  Tmux t(dir.path());
  ASSERT_EQ(t.tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "s", MSGMAKER_BIN}).exit_code, 0);
  ASSERT_TRUE(t.wait_for(19, "240")) << t.dump();  // the chart's last row
  auto expect_rows = [&](const char* when, int first) {
    SCOPED_TRACE(when);
    const std::vector<std::string> s = t.screen();
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(window_row(s, first + static_cast<int>(i)), want[i]) << "window row " << first + i << "\n" << t.dump();
  };

  t.tmux({"send-keys", "-t", "s", "F5"});
  ASSERT_TRUE(t.wait_for(3, "\u2588\u2588\u2588")) << t.dump();
  expect_rows("after F5", 1);

  t.tmux({"send-keys", "-t", "s", "F8"});  // a blank line above them all
  ASSERT_TRUE(t.wait_for(4, "\u2588\u2588\u2588")) << t.dump();
  expect_rows("after F8", 2);

  t.tmux({"send-keys", "-t", "s", "C-z"});  // undone: back where they were
  ASSERT_TRUE(t.wait_for(3, "\u2588\u2588\u2588")) << t.dump();
  expect_rows("after Ctrl+Z", 1);

  t.tmux({"send-keys", "-t", "s", "F10"});
  ASSERT_TRUE(t.wait_for(0, "Number of lines to write:")) << t.dump();
  t.tmux({"send-keys", "-t", "s", "0", "Enter"});
}

}  // namespace
