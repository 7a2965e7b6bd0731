// msgtool show: the fields and the window rows as pictures, in the
// window's colours on a terminal only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"
#include "tests/common/vtharness.h"
#include "tool_run.h"

namespace {

std::string blank_rows(int from, int to) {
  std::string s;
  for (int y = from; y <= to; ++y) s += (y < 10 ? " " : "") + std::to_string(y) + "|" + std::string(40, ' ') + "|\n";
  return s;
}

std::string pad(int n) { return std::string(n, ' '); }

constexpr char kRuler[] = "  |---------+---------+---------+---------+|\n";

// Every code in order, 40 a row: the PC glyph chart.
std::string all_codes() {
  std::string t;
  for (int c = 0; c < 256; ++c) t += static_cast<char>(c);
  return t;
}

struct Picture {
  const char* name;
  std::string file;
  std::string picture;
  int status;
  std::string err;  // the one line saying what is wrong
};

TEST(MsgtoolShow, GoldenMessagesArePictures) {
  const Picture cases[] = {
      {"a sample message",
       data_file("Greetings from VORNtal2", "EXECTEST.EXE",
                 "Hello, world!" + std::string(27, ' ') + std::string(40, ' ') + "  \x01 smile \x03"),
       std::string("Signature: Greetings from VORNtal2\n"
                   "Program:   EXECTEST.EXE" + pad(26) + " Text: 91 characters, 3 rows\n") +
           kRuler +
           " 1|Hello, world!                           |\n"
           " 2|                                        |\n"
           " 3|  ☺ smile ♥                             |\n" +
           blank_rows(4, 20),
       0, ""},
      {"all 256 codes",
       data_file("", "", all_codes()),
       std::string("Signature: \n"
                   "Program:   " + pad(38) + " Text: 256 characters, 7 rows\n") +
           kRuler +
           " 1| ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'|\n"
           " 2|()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO|\n"
           " 3|PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvw|\n"
           " 4|xyz{|}~⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ|\n"
           " 5|áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟|\n"
           " 6|╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩|\n"
           " 7|≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0                        |\n" +
           blank_rows(8, 20),
       0, ""},
      {"a length that lies",
       header("sig", "RUN", 85) + std::string(50, 'x'),
       std::string("Signature: sig\n"
                   "Program:   RUN" + pad(35) + " Text: 85 characters, 2 rows\n") +
           kRuler + " 1|" + std::string(40, 'x') + "|\n 2|" + std::string(10, 'x') + std::string(30, ' ') + "|\n" +
           blank_rows(3, 20),
       1, "msgtool: vorntal2.dat: the text length is 85, but the file holds only 50 characters\n"},
      {"shorter than its header",
       std::string("Half a signa"),
       std::string("Signature: Half a signa\n"
                   "Program:   " + pad(38) + " Text: 0 characters, 0 rows\n") +
           kRuler + blank_rows(1, 20),
       1, "msgtool: vorntal2.dat: 12 bytes, shorter than the 80-byte header\n"},
  };
  for (const Picture& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    dir.write("vorntal2.dat", c.file);
    const tool::Result r = tool::run({"show"});
    EXPECT_EQ(r.out, c.picture);
    // 23 lines: a prompt after them still fits a terminal of 24.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 23);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// On a terminal the 40 cells of each row are light red on blue, painted by
// the rule msgmaker paints with (the 16, the 256-colour cube or the VGA
// values in 24-bit), everything else in the terminal's own colours;
// --plain leaves the colours alone.
TEST(MsgtoolShow, WindowColoursOnATerminalOnly) {
  TempDir dir;
  dir.write("vorntal2.dat", data_file("sig", "RUN", "colour"));
  const int kRgb = -2;
  const struct {
    const char* name;
    std::vector<std::string> env;
    bool plain;
    int fg, bg;  // palette indices, or kRgb: then the VGA values exactly
  } cases[] = {
      {"the 16", {}, false, 9, 4},
      {"--plain", {"COLORTERM=truecolor"}, true, -1, -1},
      {"24-bit", {"COLORTERM=truecolor"}, false, kRgb, kRgb},
      {"24-bit, COLORTERM=24bit", {"COLORTERM=24bit"}, false, kRgb, kRgb},
      {"the cube", {"TERM=xterm-256color"}, false, 203, 19},
      {"screen: the cube", {"COLORTERM=truecolor", "TERM=screen.xterm-256color", "STY=1.pts-1.h"}, false, 203, 19},
      {"the Linux console", {"COLORTERM=truecolor", "TERM=linux"}, false, 9, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term;
    std::vector<std::string> argv{MSGTOOL_BIN, "show"};
    if (c.plain) argv.push_back("--plain");
    ASSERT_TRUE(term.spawn(argv, dir.path(), c.env));
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.row_text(4).substr(0, 13), " 1|colour    ");
    for (int row = 4; row <= 23; ++row) {
      for (int col = 1; col <= 44; ++col) {
        const harness::Cell cell = term.cell(col, row);
        const bool in_window = col >= 4 && col <= 43;
        ASSERT_EQ(cell.fg, in_window ? c.fg : -1) << "column " << col << ", row " << row;
        ASSERT_EQ(cell.bg, in_window ? c.bg : -1) << "column " << col << ", row " << row;
        if (in_window && c.fg == kRgb) {
          ASSERT_EQ(cell.fg_rgb, 0xFF5555u) << "column " << col << ", row " << row;
          ASSERT_EQ(cell.bg_rgb, 0x0000AAu) << "column " << col << ", row " << row;
        }
      }
    }
    EXPECT_TRUE(term.pen_is_default());
  }
}

// A terminal whose locale is not UTF-8 gets the editor's ASCII look-alikes;
// the whole output and the prompt after it fit 80x24.
TEST(MsgtoolShow, AsciiLookAlikesWithoutUtf8) {
  TempDir dir;
  dir.write("vorntal2.dat", data_file("\x01 sig", "RUN", "\xc9\xcd\xbb smile \x03"));
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string sig, row1;
  } cases[] = {
      {"C locale", {"LANG=C", "LC_ALL=C"}, "Signature: o sig", " 1|+=+ smile v"},
      {"Latin-1", {"LANG=C", "LC_ALL=en_US.ISO-8859-1"}, "Signature: o sig", " 1|+=+ smile v"},
      {"UTF-8", {"LANG=C.UTF-8"}, "Signature: ☺ sig", " 1|╔═╗ smile ♥"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term(24, 80);
    ASSERT_TRUE(term.spawn({MSGTOOL_BIN, "show", "--plain"}, dir.path(), c.env));
    ASSERT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.row_text(1).substr(0, c.sig.size()), c.sig);
    EXPECT_EQ(term.row_text(4).substr(0, c.row1.size()), c.row1);
    EXPECT_EQ(term.row_text(23).substr(0, 44), "20|" + std::string(40, ' ') + "|");
  }
}

}  // namespace
