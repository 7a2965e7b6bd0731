// Undo and redo in the real program: keys through the pty, the saved file.
#include "tests/e2e/msgmaker_fixture.h"

namespace {

constexpr char kCtrlZ[] = "\x1a", kCtrlY[] = "\x19";

TEST_F(Msgmaker, F7UndoneTheSavedFileHoldsTheRow) {
  start();
  keys("keep this row\rsecond");
  key(VTERM_KEY_UP);
  key(VTERM_KEY_FUNCTION(7));  // deletes row 1
  EXPECT_EQ(row(1), pad("second"));
  EXPECT_EQ(row(2), pad(""));
  keys(kCtrlZ);
  EXPECT_EQ(row(1), pad("keep this row"));
  EXPECT_EQ(row(2), pad("second"));
  EXPECT_EQ(window_cursor(), (std::pair{7, 1}));  // where F7 was pressed

  // Redone and undone again, and the position moved in between.
  keys(kCtrlY);
  EXPECT_EQ(row(1), pad("second"));
  key(VTERM_KEY_DOWN);
  keys(kCtrlZ);
  EXPECT_EQ(row(1), pad("keep this row"));
  EXPECT_EQ(window_cursor(), (std::pair{7, 1}));
  const int bells = t.bells();
  beeping(kCtrlY);
  beeping(kCtrlY);  // nothing left to redo
  EXPECT_EQ(t.bells(), bells + 1);
  EXPECT_EQ(row(1), pad("second"));

  keys(kCtrlZ);
  answer("2", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), header("", "", 46) + pad("keep this row").substr(0, 40) + "second");
}

// ESC, then Ctrl+Z or Ctrl+Y, stores the code; the dialogue's Ctrl+Z still
// ends the answers.
TEST_F(Msgmaker, EscThenCtrlZStoresItsCode) {
  start();
  esc_then(kCtrlZ);
  esc_then(kCtrlY);
  EXPECT_EQ(window_cursor(), (std::pair{3, 1}));
  t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(wait_screen("Number of lines to write: ")) << t.screen_dump();
  keys("1\r");
  ASSERT_TRUE(wait_screen("Signature string: ")) << t.screen_dump();
  keys(kCtrlZ);
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), header("", "", 2) + "\x1a\x19");
}

}  // namespace
