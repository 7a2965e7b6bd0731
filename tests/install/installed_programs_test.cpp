// The programs as the Debian package installs them, run in a pseudo-terminal:
// msgmaker shows its start-up screen and leaves through the dialogue without
// writing; exectest reports, waits at its key prompt and ends on a key.
// deb_test.sh runs it with the paths inside its scratch root.
//
//   installed_programs_test MSGMAKER EXECTEST [GoogleTest options]
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/msgmaker_fixture.h"

namespace {

std::string installed_msgmaker;
std::string installed_exectest;

// A screen row that starts with text.
bool shown(const harness::Term& t, std::string_view text) {
  for (int r = 1; r <= t.rows(); ++r)
    if (t.row_text(r).starts_with(text)) return true;
  return false;
}

}  // namespace

TEST_F(Msgmaker, InstalledShowsTheStartupScreenAndLeavesWithoutWriting) {
  start({installed_msgmaker});
  const std::string difference = startup_difference(t);
  EXPECT_TRUE(difference.empty()) << difference;
  answer("0", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(find_row("Not writing anything."), 0) << t.screen_dump();
  EXPECT_FALSE(std::filesystem::exists(path("vorntal2.dat")));
}

TEST(InstalledExectest, WaitsAtItsPromptUntilAKey) {
  harness::Term t;
  ASSERT_TRUE(t.spawn({installed_exectest, "one", "two"}));
  ASSERT_TRUE(t.wait_for([&] { return shown(t, "Waiting for a keystroke...."); })) << t.screen_dump();
  EXPECT_TRUE(shown(t, "Number of command line parameters = 2 ")) << t.screen_dump();
  // Still waiting a while later: the prompt is the key wait, not the end.
  t.settle(300);
  EXPECT_FALSE(t.exited()) << t.screen_dump();
  EXPECT_FALSE(shown(t, "Waiting for a keystroke....Got one!")) << t.screen_dump();
  t.send("x");
  EXPECT_EQ(t.wait_exit(), 0) << t.screen_dump();
  EXPECT_TRUE(shown(t, "Waiting for a keystroke....Got one! ")) << t.screen_dump();
  EXPECT_TRUE(shown(t, "End of line. ")) << t.screen_dump();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MSGMAKER EXECTEST [GoogleTest options]\n", argv[0]);
    return 2;
  }
  // Absolute, as the programs start in folders of their own.
  installed_msgmaker = std::filesystem::absolute(argv[1]).string();
  installed_exectest = std::filesystem::absolute(argv[2]).string();
  return RUN_ALL_TESTS();
}
