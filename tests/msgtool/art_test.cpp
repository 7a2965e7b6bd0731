// msgtool and ANSI art: the UTF-8 art of today's tools, parts of larger
// pictures, SAUCE and its comments, and export --ansi back again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "msgtool/msgtool.h"
#include "tests/common/data_file.h"
#include "tests/common/seeded_random.h"
#include "tests/common/temp_dir.h"
#include "sauce_record.h"
#include "tool_run.h"

namespace {

const std::string kFixtures = MSGTOOL_FIXTURES;

// Import of a file, then export: the rows as UTF-8 lines.
std::string imported_rows(const std::vector<std::string>& args) {
  std::vector<std::string> all{"import", "-s", "art", "-p", "view"};
  all.insert(all.end(), args.begin(), args.end());
  const tool::Result r = tool::run(all);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return tool::run({"export"}).out;
}

// The UTF-8 art of today's tools: colours dropped, each block its PC code.
TEST(MsgtoolArt, Utf8ArtOfToiletAndChafa) {
  ScopedTempDir dir;
  // toilet -f mono12 -F metal --export utf8 Hi > toilet_hi.ans
  EXPECT_EQ(imported_rows({kFixtures + "/toilet_hi.ans"}),
            "\n"
            " ▄▄    ▄▄     ██\n"
            " ██    ██     ▀▀\n"
            " ██    ██   ████\n"
            " ████████     ██\n"
            " ██    ██     ██\n"
            " ██    ██  ▄▄▄██▄▄▄\n"
            " ▀▀    ▀▀  ▀▀▀▀▀▀▀▀\n");
  EXPECT_EQ(dir.read("vorntal2.dat").substr(80 + 41, 2), "\xdc\xdc");  // ▄ is code 220
  // convert -size 40x40 radial-gradient:white-black circle.png;
  // chafa --size 40x20 --symbols space+solid+half -c 16 --animate off circle.png > chafa_circle.ans
  const std::string circle = imported_rows({kFixtures + "/chafa_circle.ans"});
  EXPECT_EQ(circle,
            "\n"
            "             ▄▄▄▄      ▄▄▄▄\n"
            "          ▄                  ▄\n"
            "       ▄                        ▄\n"
            "              ▄▄        ▄▄\n"
            "    ▄      ▄                ▄      ▄\n"
            "   ▌              ▄▄▄▄              ▌\n"
            "        ▌      ▄        ▄      ▌\n"
            "  ▌                                  ▌\n"
            "       ▌     ▌            ▌     ▌\n"
            "       ▌     ▌            ▌     ▌\n"
            "  ▌                                  ▌\n"
            "        ▌      ▄        ▄      ▌\n"
            "   ▌              ▄▄▄▄              ▌\n"
            "    ▄      ▄                ▄      ▄\n"
            "              ▄▄        ▄▄\n"
            "       ▄                        ▄\n"
            "          ▄                  ▄\n"
            "             ▄▄▄▄      ▄▄▄▄\n");
}

// An 80-column picture of 25 rows (SAUCE width 80; its odd rows fill 80
// columns and wrap, its even rows end in CR LF): refused whole, its parts
// taken at two places.
TEST(MsgtoolArt, WideArtCroppedAtTwoPlaces) {
  ScopedTempDir dir;
  const std::string art = kFixtures + "/wide80.ans";
  const tool::Result whole = tool::run({"import", art, "-s", "", "-p", ""});
  EXPECT_EQ(whole.status, 1);
  EXPECT_EQ(whole.err, "msgtool: " + art +
                           ": line 1, column 41: the row is longer than 40 characters (the picture is 80 wide and "
                           "25 tall: --crop takes its top left 40x20, --at COL,ROW another part)\n");
  std::string top_left = imported_rows({art, "--crop"});
  EXPECT_EQ(top_left.substr(0, top_left.find('\n', top_left.find('\n') + 1) + 1),
            "Aa░░░░░░░░Ba░░░░░░░░Ca░░░░░░░░Da░░░░░░░░\n"
            "Ab▒▒▒▒▒▒▒▒Bb▒▒▒▒▒▒▒▒Cb▒▒▒▒▒▒▒▒Db▒▒▒▒▒▒▒▒\n");
  EXPECT_EQ(top_left.substr(top_left.rfind('\n', top_left.size() - 2) + 1),
            "At▒▒▒▒▒▒▒▒Bt▒▒▒▒▒▒▒▒Ct▒▒▒▒▒▒▒▒Dt▒▒▒▒▒▒▒▒\n");
  const std::string part = imported_rows({art, "--at", "41,6"});
  EXPECT_EQ(part.substr(0, part.find('\n', part.find('\n') + 1) + 1),
            "Ef▒▒▒▒▒▒▒▒Ff▒▒▒▒▒▒▒▒Gf▒▒▒▒▒▒▒▒Hf▒▒▒▒▒▒▒▒\n"
            "Eg░░░░░░░░Fg░░░░░░░░Gg░░░░░░░░Hg░░░░░░░░\n");
  EXPECT_EQ(part.substr(part.rfind('\n', part.size() - 2) + 1), "Ey░░░░░░░░Fy░░░░░░░░Gy░░░░░░░░Hy░░░░░░░░\n");
  EXPECT_EQ(std::count(part.begin(), part.end(), '\n'), 20);
}

// A SAUCE record of character art, ANSi.
std::string sauce(const std::string& title, int width, int comments) {
  return sauce_record(title, 1, 1, width, comments);
}

std::string comment(const std::string& text) { return text + std::string(64 - text.size(), ' '); }

// SAUCE found from the end with or without SUB, its comments and its
// fields never part of the picture, its width the screen's.
TEST(MsgtoolArt, SauceAndComments) {
  struct Case {
    const char* name;
    std::string art;
    std::string row1, row2;
    int width;
  } cases[] = {
      {"SUB, then SAUCE", "ab\r\ncd\x1a" + sauce("Title", 0, 0), "ab", "cd", 0},
      {"no SUB", "ab\r\ncd" + sauce("Title", 0, 0), "ab", "cd", 0},
      {"no SUB, a field holding SUB", "ab" + sauce("Ti\x1atle", 0, 0), "ab", "", 0},
      {"a COMNT block after SUB", "ab\x1a" "COMNT" + comment("not the picture") + sauce("T", 0, 1), "ab", "", 0},
      {"a COMNT block without SUB", "ab" "COMNT" + comment("line one") + comment("line two") + sauce("T", 0, 2), "ab",
       "", 0},
      {"a comment holding SUB and ESC", "ab" "COMNT" + comment("x\x1a\x1b[2J") + sauce("T", 0, 1), "ab", "", 0},
      {"width 10 wraps the row", "0123456789abc" + sauce("T", 10, 0), "0123456789", "abc", 10},
      {"no SAUCE: the picture ends at SUB", "ab\x1azz", "ab", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgtool::Canvas canvas;
    msgtool::Sauce s;
    ASSERT_EQ(read_art(c.art, canvas, s), "");
    EXPECT_EQ(canvas_row(canvas, 0), c.row1 + std::string(40 - c.row1.size(), ' '));
    EXPECT_EQ(canvas_row(canvas, 1), c.row2 + std::string(40 - c.row2.size(), ' '));
    EXPECT_EQ(canvas.height, c.row2.empty() ? 1 : 2);  // nothing drawn below
    EXPECT_EQ(s.width, c.width);
  }
}

// Colour text read as plain text: the error says it looks like ANSI art.
TEST(MsgtoolArt, HintWhereTextLooksLikeArt) {
  ScopedTempDir dir;
  const tool::Result r = tool::run({"import", "-s", "", "-p", ""}, "\x1b[1;31mred\x1b[0m\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "msgtool: standard input: line 1, column 1: U+001B is none of the 256 PC glyphs\n"
            "msgtool: standard input: this looks like ANSI art: --ansi reads it\n");
  // A lone ESC is no art: no hint.
  EXPECT_EQ(tool::run({"import", "-s", "", "-p", ""}, "a\x1b").err,
            "msgtool: standard input: line 1, column 2: U+001B is none of the 256 PC glyphs\n");
  EXPECT_EQ(tool::run({"import", "--ansi", "-s", "", "-p", ""}, "\x1b[1;31mred\x1b[0m\n").status, 0);
}

// A row as the window holds it, any of the 256 codes.
std::string random_row(SeededRandom& rnd) {
  std::string row(40, ' ');
  const int used = rnd.in(0, 2) == 0 ? rnd.in(0, 40) : 40;
  for (int i = 0; i < used; ++i) row[i] = static_cast<char>(rnd.below(256));
  return row;
}

// export --ansi, then import of the .ans alone: the same data file, the
// fields and the row count coming back from SAUCE's comments.
TEST(MsgtoolArt, ExportAnsiThenImportGivesTheSameFile) {
  SeededRandom rnd(SeededRandom::fresh());
  for (int m = 0; m < 40; ++m) {
    SCOPED_TRACE("message " + std::to_string(m));
    ScopedTempDir dir;
    const int kept = rnd.in(1, 20);
    std::string text;
    for (int y = 1; y <= kept; ++y) text += random_row(rnd);
    while (text.size() > static_cast<std::size_t>((kept - 1) * 40) && text.back() == ' ') text.pop_back();
    std::string signature(static_cast<std::size_t>(rnd.in(0, 40)), ' ');
    for (char& c : signature) c = static_cast<char>(rnd.in(1, 255));
    std::string name(static_cast<std::size_t>(rnd.in(0, 38)), ' ');
    for (char& c : name) c = "ABCXYZ019._-$\x80\x9a\xdb"[rnd.below(16)];
    const std::string file = data_file(signature, name, text);
    dir.write("msg.dat", file);

    const tool::Result art = tool::run({"export", "--ansi", "msg.dat"});
    ASSERT_EQ(art.status, 0) << art.err;
    dir.write("msg.ans", art.out);
    msgtool::Sauce s;
    msgtool::sauce_read(reinterpret_cast<const uint8_t*>(art.out.data()), art.out.size(), s);
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(art.out.substr(0, 12), "\x1b[0;1;31;44m");
    const tool::Result back = tool::run({"import", "msg.ans", "-o", "back.dat"});
    ASSERT_EQ(back.status, 0) << back.err;
    ASSERT_EQ(dir.read("back.dat"), file);
  }
}

}  // namespace
