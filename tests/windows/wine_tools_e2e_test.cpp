// exectest.exe's wait on wine's console, and msgtool.exe's show there
// against the Unix msgtool.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/common/data_file.h"
#include "tests/windows/under_wine.h"

namespace {

using namespace wine_e2e;

TEST_F(UnderWine, ExectestWaitsForAKeyOnTheConsole) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/exectest.exe", "one", "two"}, win.dir, wine_env()));
  ASSERT_TRUE(win.wait_screen("Waiting for a keystroke....", kStartMs)) << win.t.screen_dump();
  win.t.settle(300, kStepMs);
  EXPECT_EQ(win.find_row("Got one!"), 0) << "did not wait";
  win.t.key(VTERM_KEY_FUNCTION(5));  // an extended key, consumed whole
  ASSERT_TRUE(win.wait_screen("Got one!")) << win.t.screen_dump();
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0);
  const int at = win.find_row("Waiting for a keystroke....Got one!");
  EXPECT_NE(at, 0) << win.t.screen_dump();
  EXPECT_NE(win.find_row("Param  1: one"), 0);
  EXPECT_NE(win.find_row("End of line."), 0);
}

// Into a file the same text, the prompt and "Got one!" on one line; the
// keystroke still comes from the console.
TEST_F(UnderWine, ExectestIntoAFileStillWaitsForTheConsole) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"/bin/sh", "-c", "wine \"$0\" x > report.txt", bin_dir + "/exectest.exe"}, win.dir,
                          wine_env()));
  // The first 128-byte block is written before the wait; the rest waits.
  ASSERT_TRUE(win.t.wait_for([&] { return win.read_file("report.txt").size() >= 128; }, kStartMs));
  win.t.settle(500, kStepMs);
  EXPECT_FALSE(win.t.exited()) << "did not wait";
  win.t.send("k");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0) << win.t.screen_dump();
  const std::string text = win.read_file("report.txt");
  EXPECT_NE(text.find("\r\nNumber of command line parameters = 1\r\n\tParam  1: x\r\n\r\n"
                      "Waiting for a keystroke....Got one!\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

TEST_F(UnderWine, ExectestCtrlCInTheWaitEndsWith255) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/exectest.exe"}, win.dir, wine_env()));
  ASSERT_TRUE(win.wait_screen("Waiting for a keystroke....", kStartMs)) << win.t.screen_dump();
  win.t.settle(300, kStepMs);
  win.t.send("\x03");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 255) << win.t.screen_dump();
  EXPECT_EQ(win.find_row("Got one!"), 0);
}


// msgtool.exe show on wine's console, written through WriteConsoleW and
// console attributes, against the Unix msgtool's escape sequences.
TEST_F(UnderWine, MsgtoolShowOnTheConsoleIsTheUnixPicture) {
  Session win, nix;
  const std::string file = data_file("Gr\x81\xe1" "e", "EXECTEST.EXE", std::string("\x01 \xc9\xcd\xbb \xb0\xb1\xb2", 9));
  for (Session* s : {&win, &nix}) std::ofstream(s->dir + "/vorntal2.dat", std::ios::binary) << file;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/msgtool.exe", "show"}, win.dir, wine_env()));
  ASSERT_TRUE(nix.t.spawn({MSGTOOL_BIN, "show"}, nix.dir));
  ASSERT_EQ(nix.t.wait_exit(), 0);
  ASSERT_EQ(win.t.wait_exit(kStartMs), 0) << win.t.screen_dump();
  const int top_win = win.find_row("Signature: "), top_nix = nix.find_row("Signature: ");
  ASSERT_NE(top_win, 0) << win.t.screen_dump();
  EXPECT_EQ(win.t.row_text(top_win).rfind("Signature: Grüße ", 0), 0u) << win.t.row_text(top_win);
  for (int i = 0; i < 23; ++i) {  // the 23 lines show writes
    for (int col = 1; col <= 44; ++col) {
      const harness::Cell a = win.t.cell(col, top_win + i), b = nix.t.cell(col, top_nix + i);
      ASSERT_EQ(static_cast<uint32_t>(a.ch), static_cast<uint32_t>(b.ch)) << col << "," << i << "\n" << win.t.screen_dump();
      // The bars and the header in the console's own colours, as the
      // terminal's default ones on Unix.
      ASSERT_EQ(shown_fg(a), b.fg < 0 ? 7 : b.fg) << col << "," << i;
      ASSERT_EQ(shown_bg(a), b.bg < 0 ? 0 : b.bg) << col << "," << i;
    }
  }
}

}  // namespace
