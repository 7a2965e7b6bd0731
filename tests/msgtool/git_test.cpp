// msgtool as git's text conversion: every file converts, whole or not, so
// git diff and git log -p run to the end.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/data_file.h"
#include "tests/common/process.h"
#include "tests/common/temp_dir.h"
#include "tool_run.h"

namespace {

// git in the folder, with no configuration but the test's own.
proc::Result git(const TempDir& dir, const std::vector<std::string>& args) {
  proc::Launch l;
  l.argv = {"git", "-c", "user.name=Test", "-c", "user.email=test@example.org", "-c", "core.pager=cat",
            "-c", "diff.vorntal.textconv=" + std::string(MSGTOOL_BIN) + " textconv"};
  l.argv.insert(l.argv.end(), args.begin(), args.end());
  l.dir = dir.path();
  l.env = {"HOME=" + dir.path(), "GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "LANG=C.UTF-8"};
  l.read_err = true;
  return proc::run(l);
}

// A file that is no whole message: what it holds, a line saying why, 0.
TEST(MsgtoolTextconv, EveryFileConvertsWithStatusZero) {
  ScopedTempDir dir;
  dir.write("short.dat", "Half a signa");
  const tool::Result r = tool::run({"textconv", "short.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 24), "Signature: Half a signa\n");
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1),
            "(not a whole message: 12 bytes, shorter than the 80-byte header)\n");
  const tool::Result missing = tool::run({"textconv", "none.dat"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "(not read: No such file or directory)\n");
  const tool::Result whole = tool::run({"textconv", "-"}, data_file("sig", "RUN", "hi"));
  EXPECT_EQ(whole.out, tool::run({"show", "--plain", "-"}, data_file("sig", "RUN", "hi")).out);
}

// A repository with a message and a stray .dat under one wide pattern:
// git log -p runs to the end and shows a change of the signature alone.
TEST(MsgtoolTextconv, GitLogRunsToTheEnd) {
  ScopedTempDir dir;
  ASSERT_EQ(git(dir, {"init", "-q"}).exit_code, 0);
  dir.write(".gitattributes", "*.dat diff=vorntal\n");
  dir.write("vorntal2.dat", data_file("Old signature", "EXECTEST", "Hello"));
  dir.write("scores.dat", std::string("\x01\x02\xff\x00 not a message", 19));
  ASSERT_EQ(git(dir, {"add", "."}).exit_code, 0);
  ASSERT_EQ(git(dir, {"commit", "-q", "-m", "first"}).exit_code, 0);
  dir.write("vorntal2.dat", data_file("New signature", "EXECTEST", "Hello"));
  dir.write("scores.dat", std::string("\x03\x02\xff\x00 not a message", 19));
  ASSERT_EQ(git(dir, {"commit", "-q", "-a", "-m", "second"}).exit_code, 0);

  const proc::Result log = git(dir, {"log", "-p"});
  EXPECT_EQ(log.exit_code, 0) << log.err;
  EXPECT_EQ(log.err, "");
  EXPECT_NE(log.out.find("-Signature: Old signature\n+Signature: New signature\n"), std::string::npos) << log.out;
  EXPECT_NE(log.out.find("(not a whole message: "), std::string::npos) << log.out;
  // Both commits, the first at the end.
  EXPECT_NE(log.out.find("    first\n"), std::string::npos);
}

}  // namespace
