// Seeded random runs of msgmaker ended at the worst moment: a hang-up
// signal, SIGTERM or the terminal closed, in the editor or at the dialogue's
// last question, some with the output stalled, or SIGINT with the output
// stalled, among links and rescues left by earlier runs. Every run but the
// break keeps the message whole in the next free rescue, with no mode bit
// the user did not have; the break ends with status 255, the terminal's
// modes reset; every run leaves every other file as it was.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/common/data_file.h"
#include "tests/common/seeded_random.h"
#include "tests/common/session.h"
#include "tests/common/temp_dir.h"
#include "tests/e2e/stall.h"

namespace {

// What stands in the folder before the start.
enum class Place {
  kNothing,
  kDataLinkedToSetuid,  // vorntal2.dat a link to a set-id file elsewhere
  kDataGroupOnly,       // vorntal2.dat a regular file of mode 0640
  kRescueTaken,         // an earlier vorntal2.dat.save, read-only; .save.1 a folder
  kRescueLinked,        // vorntal2.dat.save a link to a file of another's elsewhere
  kCount
};
enum class Ending { kHangUpSignal, kTerm, kTerminalClosed, kStalledBreak, kCount };

const char* const kPlaceNames[] = {"nothing there", "vorntal2.dat linked to a setuid file", "vorntal2.dat 0640",
                                   "vorntal2.dat.save taken", "vorntal2.dat.save a link"};
const char* const kEndingNames[] = {"SIGHUP", "SIGTERM", "terminal closed", "SIGINT"};

mode_t mode_of(const std::string& path, bool follow = false) {
  struct stat st{};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return 0;
  return st.st_mode;
}

std::string letters(SeededRandom& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(rng.in('!', '}'));
  return s;
}

// Two halves of 15 runs, each with a seed of its own, so that the two run
// side by side under ctest.
class WorstMoment : public ::testing::TestWithParam<int> {};

TEST_P(WorstMoment, RandomEndingsLoseNoMessageAndGainNoModeBit) {
  SeededRandom rng(SeededRandom::fresh());
  const mode_t um = ::umask(0);
  ::umask(um);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int runs = 0, stalled_runs = 0;
  for (; runs < 15 && std::chrono::steady_clock::now() < deadline; ++runs) {
    const auto place = static_cast<Place>(rng.below(static_cast<unsigned>(Place::kCount)));
    const auto ending = static_cast<Ending>(rng.below(static_cast<unsigned>(Ending::kCount)));
    const bool brk = ending == Ending::kStalledBreak;
    const bool in_dialogue = !brk && rng.below(3) == 0;
    const bool stall = brk || (!in_dialogue && rng.below(2) == 0);
    const std::string text = letters(rng, rng.in(1, 40));
    SCOPED_TRACE("run " + std::to_string(runs) + ": " + kPlaceNames[static_cast<int>(place)] + ", " +
                 kEndingNames[static_cast<int>(ending)] + (in_dialogue ? ", in the dialogue" : "") +
                 (stall ? ", output stalled" : "") + ", text \"" + text + "\"");

    harness::MsgmakerSession s;
    TempDir elsewhere;
    std::string rescue = "vorntal2.dat.save";
    mode_t want_mode = 0666 & ~um;
    switch (place) {
      case Place::kNothing: break;
      case Place::kDataLinkedToSetuid:
        elsewhere.write("program", "shared");
        ::chmod(elsewhere.path("program").c_str(), 04755);
        std::filesystem::create_symlink(elsewhere.path("program"), s.path("vorntal2.dat"));
        want_mode = 0755;  // the bits of the file at the link's end, set-id dropped
        break;
      case Place::kDataGroupOnly:
        s.write_file("vorntal2.dat", "old");
        ::chmod(s.path("vorntal2.dat").c_str(), 0640);
        want_mode = 0640;
        break;
      case Place::kRescueTaken:
        s.write_file("vorntal2.dat.save", "an earlier message");
        ::chmod(s.path("vorntal2.dat.save").c_str(), 0444);
        std::filesystem::create_directory(s.path("vorntal2.dat.save.1"));
        rescue = "vorntal2.dat.save.2";
        break;
      case Place::kRescueLinked:
        elsewhere.write("private", "not yours");
        ::chmod(elsewhere.path("private").c_str(), 0640);
        std::filesystem::create_symlink(elsewhere.path("private"), s.path("vorntal2.dat.save"));
        rescue = "vorntal2.dat.save.1";
        break;
      case Place::kCount: break;
    }

    ASSERT_TRUE(s.start()) << s.t.screen_dump();
    s.keys(text);
    std::string signature;
    if (in_dialogue) {
      s.t.key(VTERM_KEY_FUNCTION(10));
      ASSERT_TRUE(s.wait_screen("Number of lines to write: ")) << s.t.screen_dump();
      s.keys("1\r");
      ASSERT_TRUE(s.wait_screen("Signature string: ")) << s.t.screen_dump();
      signature = letters(rng, rng.in(0, 12));
      s.keys(signature + "\r");
      ASSERT_TRUE(s.wait_screen("Filename to exec: ")) << s.t.screen_dump();
      s.keys(letters(rng, rng.in(0, 8)));  // an answer still being typed is none yet
    }
    if (stall) {
      ASSERT_TRUE(stalled::stall(s.t)) << "the output never blocked";
      ++stalled_runs;
    }
    switch (ending) {
      case Ending::kHangUpSignal: ::kill(s.t.pid(), SIGHUP); break;
      case Ending::kTerm: ::kill(s.t.pid(), SIGTERM); break;
      case Ending::kStalledBreak: ::kill(s.t.pid(), SIGINT); break;
      default: s.t.hang_up(); break;
    }
    // A generous limit, only so that a program that stays cannot hang the test.
    ASSERT_TRUE(stalled::ends_unread(s.t, 10000)) << "still running";

    if (brk) {
      // A break saves nothing; the terminal reads again in its old modes.
      EXPECT_EQ(s.t.wait_exit(), 255);
      EXPECT_FALSE(std::filesystem::exists(s.path(rescue)));
      const harness::Term::InputModes left = s.t.input_modes();
      EXPECT_FALSE(left.mouse || left.paste || left.app_cursor || left.app_keypad);
    } else {
      // The message, whole, in the next free rescue.
      EXPECT_EQ(s.read_file(rescue), data_file(signature, "", text));
      const mode_t m = mode_of(s.path(rescue));
      EXPECT_TRUE(S_ISREG(m)) << rescue;
      EXPECT_EQ(m & 07777, want_mode) << rescue << " has mode " << std::oct << (m & 07777);
    }
    // Everything else as it was.
    switch (place) {
      case Place::kDataLinkedToSetuid:
        EXPECT_EQ(elsewhere.read("program"), "shared");
        EXPECT_EQ(mode_of(elsewhere.path("program")) & 07777, 04755u);
        EXPECT_TRUE(S_ISLNK(mode_of(s.path("vorntal2.dat"))));
        break;
      case Place::kDataGroupOnly: EXPECT_EQ(s.read_file("vorntal2.dat"), "old"); break;
      case Place::kRescueTaken:
        EXPECT_EQ(s.read_file("vorntal2.dat.save"), "an earlier message");
        EXPECT_TRUE(S_ISDIR(mode_of(s.path("vorntal2.dat.save.1"))));
        break;
      case Place::kRescueLinked:
        EXPECT_EQ(elsewhere.read("private"), "not yours");
        EXPECT_EQ(mode_of(elsewhere.path("private")) & 07777, 0640u);
        break;
      default:
        EXPECT_FALSE(std::filesystem::exists(s.path("vorntal2.dat")));
        break;
    }
    if (::testing::Test::HasFailure()) break;  // one run's story is enough
  }
  std::printf("%d runs, %d with the output stalled\n", runs, stalled_runs);
  EXPECT_GE(runs, 3);
}

INSTANTIATE_TEST_SUITE_P(Half, WorstMoment, ::testing::Values(1, 2));

}  // namespace
