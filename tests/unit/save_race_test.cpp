// Saves into one folder at the same moment, as msgtool in a script or
// msgmaker beside msgtool make them: none harms another. Each sweep of
// stale temporary files runs while the others write, close and rename.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "datafile/message_file.h"
#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"
#include "textutil/textutil.h"

namespace {

constexpr int kSavers = 5;
constexpr int kRounds = 150;

std::string text_of(int saver) { return std::string(40, static_cast<char>('a' + saver)) + "saver"; }

TEST(SaveRace, FiveSavesAtOnceAllWholeNoneLost) {
  ScopedTempDir dir;
  std::set<std::string> whole;
  for (int s = 0; s < kSavers; ++s) whole.insert(data_file("sig", "RUN", text_of(s)));
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::fflush(nullptr);
  pid_t pids[kSavers];
  for (int s = 0; s < kSavers; ++s) {
    pids[s] = ::fork();
    ASSERT_GE(pids[s], 0);
    if (pids[s] == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);  // all start when the test closes its end
      mm::LineTable lines{};
      lines[1].assign(std::string(40, static_cast<char>('a' + s)));
      lines[2].assign("saver");
      int failed = 0;
      for (int round = 0; round < kRounds; ++round)
        failed += !mm::write_message_file(textutil::make_str("sig"), textutil::make_str("RUN"), lines, 2).ok();
      ::_exit(failed > 100 ? 100 : failed);
    }
  }
  ::close(go[0]);
  ::close(go[1]);
  int failed = 0;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    failed += WEXITSTATUS(status);
  }
  EXPECT_EQ(failed, 0) << "of " << kSavers * kRounds << " saves";
  EXPECT_EQ(whole.count(dir.read("vorntal2.dat")), 1u) << "the file is none of the messages whole";
  EXPECT_EQ(dir.others("vorntal2.dat"), 0) << "a temporary file was left";
}

}  // namespace
