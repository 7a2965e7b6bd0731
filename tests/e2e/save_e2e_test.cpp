// msgmaker's own save with one of its calls failing, and killed by SIGKILL,
// SIGTERM or SIGHUP at random moments, slowed down so that the signals land
// inside it.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tests/common/seeded_random.h"
#include "tests/e2e/msgmaker_fixture.h"

namespace {

struct Message {
  std::string typed, lines, signature;
  std::string bytes;   // the file it makes
  std::string hangup;  // the rescue of a hang-up before the last answer was read: the rows up to the last with text
};

const Message kShort = {"aaa", "1", "A", header("A", "", 3) + "aaa", header("A", "", 3) + "aaa"};
// Twenty lines, all but the first blank: the last one is cut to nothing.
const Message kLong = {"bbb", "20", "B", header("B", "", 760) + "bbb" + std::string(757, ' '),
                       header("B", "", 3) + "bbb"};

class MsgmakerSave : public Msgmaker {
 protected:
  std::string current;  // what the data file holds

  int temp_files() const { return folder.others("vorntal2.dat"); }

  // Runs the program through the dialogue with the shim's settings; with
  // sig, sends it delay_us after the last answer (a negative delay: once
  // the save's temporary file is there). Returns the exit status,
  // or -1 when the program could not be driven to the save.
  int run(const Message& m, const std::vector<std::string>& shim, int sig = 0, long delay_us = 0,
          long* save_us = nullptr, std::string* last_line = nullptr) {
    harness::Term term;
    std::vector<std::string> env = shim;
    env.push_back("LD_PRELOAD=" SAVE_SHIM_LIB);
    // A kill that lands in a sanitizer build's leak scan at exit leaves an
    // empty report file behind; the scan has nothing to do with the save.
    if (sig) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    if (!term.spawn({MSGMAKER_BIN}, dir, env)) return -1;
    auto shows = [&](std::string_view text) { return term.wait_for([&] { return harness::find_row(term, text) != 0; }); };
    if (!term.wait_for([&] { return editor_ready(term); })) return -1;
    term.send(m.typed);
    term.key(VTERM_KEY_FUNCTION(10));
    if (!shows("Number of lines to write: ")) return -1;
    term.send(m.lines + "\r");
    if (!shows("Signature string: ")) return -1;
    term.send(m.signature + "\r");
    if (!shows("Filename to exec: ")) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    term.send("\r");
    if (sig && delay_us < 0) {
      // Sent once the save has made its temporary file: inside the save.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (temp_files() == 0 && std::chrono::steady_clock::now() < limit) ::usleep(200);
      ::kill(term.pid(), sig);
    } else if (sig) {
      timespec ts{delay_us / 1000000, (delay_us % 1000000) * 1000};
      while (::nanosleep(&ts, &ts) != 0) {}
      ::kill(term.pid(), sig);
    }
    const int status = term.wait_exit(10000);
    if (save_us) {
      *save_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    }
    if (last_line) {
      // The last row with text, and the one above it.
      last_line->clear();
      int r = term.rows();
      auto text = [&](int row) {
        std::string line = term.row_text(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
      };
      while (r >= 1 && text(r).empty()) --r;
      if (r >= 1) *last_line = (r > 1 ? text(r - 1) + "\n" : "") + text(r);
    }
    return status;
  }

  // The file after a run that was to write m: the old or the new one,
  // whole, and no more than the one temporary file a killed save left.
  // Returns 0 for old, 1 for new, -1 for neither.
  int check(const Message& m, const std::string& what) {
    const std::string now = read_file("vorntal2.dat");
    EXPECT_LE(temp_files(), 1) << what << ": temporary files pile up";
    if (now != current && now != m.bytes) {
      ADD_FAILURE() << what << ": the file is " << now.size() << " bytes, neither old nor new";
      return -1;
    }
    current = now;
    return now == m.bytes ? 1 : 0;
  }
};

// Each call of the save failing in turn: the old file stays whole, the
// error line shows, the message is kept in the rescue and the exit line
// says so, the status is 1 and no temporary file is left.
TEST_F(MsgmakerSave, EachCallFailingKeepsTheOldFile) {
  struct Case {
    const char* op;
    int nth;
    int err;
  } cases[] = {
      {"mkstemp", 1, ENOSPC}, {"write", 1, EIO},  {"write", 2, ENOSPC}, {"write", 3, EDQUOT},
      {"write", 4, EFBIG},    {"fchmod", 1, EPERM}, {"fsync", 1, EIO},  {"close", 1, EDQUOT},
      {"rename", 1, EXDEV},
  };
  for (const Case& c : cases) {
    const std::string fault = std::string(c.op) + ":" + std::to_string(c.nth) + ":" + std::to_string(c.err);
    SCOPED_TRACE(fault);
    write_file("vorntal2.dat", "the old file");
    std::string last;
    EXPECT_EQ(run(kShort, {"SAVE_SHIM_FAIL=" + fault}, 0, 0, nullptr, &last), 1);
    // The message is kept as a hang-up keeps it; the exit line says where.
    EXPECT_EQ(last, std::string("Could not write vorntal2.dat: ") + std::strerror(c.err) +
                        "\nThe message was kept in vorntal2.dat.save");
    EXPECT_EQ(read_file("vorntal2.dat"), "the old file");
    EXPECT_EQ(read_file("vorntal2.dat.save"), kShort.bytes);
    std::filesystem::remove(dir + "/vorntal2.dat.save");
    EXPECT_EQ(temp_files(), 0);
  }

  // The directory's sync comes after the rename: the new file is in place,
  // and the user is told it may not last.
  std::string last;
  EXPECT_EQ(run(kShort, {"SAVE_SHIM_FAIL=fsync:2:5"}, 0, 0, nullptr, &last), 1);
  EXPECT_EQ(last, std::string("\nCould not write vorntal2.dat: ") + std::strerror(EIO));
  EXPECT_EQ(read_file("vorntal2.dat"), kShort.bytes);
  EXPECT_EQ(temp_files(), 0);
}

// A break (SIGINT, a Ctrl+C from outside) once the save has begun waits
// for it: the file is written, the report shows and the status is 0.
TEST_F(MsgmakerSave, BreakDuringTheSaveWaitsForIt) {
  write_file("vorntal2.dat", "the old file");
  std::string last;
  EXPECT_EQ(run(kShort, {"SAVE_SHIM_PAUSE_US=20000"}, SIGINT, -1, nullptr, &last), 0);
  EXPECT_EQ(last, "\nWrote 83 bytes (3 chars) to VORNtal2.Dat");
  EXPECT_EQ(read_file("vorntal2.dat"), kShort.bytes);
  EXPECT_EQ(temp_files(), 0);
}

TEST_F(MsgmakerSave, KilledAtRandomMoments) {
  const std::vector<std::string> slow = {"SAVE_SHIM_PAUSE_US=300"};
  write_file("vorntal2.dat", "the first file");
  current = "the first file";

  // How long the rest of a whole slowed save takes here and now.
  long span_us = 0;
  ASSERT_EQ(run(kLong, slow, 0, 0, &span_us), 0);
  ASSERT_EQ(check(kLong, "unkilled"), 1);
  ASSERT_EQ(temp_files(), 0);

  SeededRandom rng(SeededRandom::fresh());
  const int sigs[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT};
  const std::vector<std::string> failing = {"SAVE_SHIM_PAUSE_US=300", "SAVE_SHIM_FAIL=write:3:28"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int runs = 0, kept[2] = {}, rescued = 0;
  for (; runs < 200 && std::chrono::steady_clock::now() < deadline; ++runs) {
    const Message& m = current == kShort.bytes ? kLong : kShort;
    const int sig = sigs[runs % 4];
    // Every fifth save cannot write: the message goes to the rescue.
    const bool fails = rng() % 5 == 0;
    const long delay = static_cast<long>(rng() % static_cast<unsigned>(span_us + 1));
    const int status = run(m, fails ? failing : slow, sig, delay);
    const std::string what = "run " + std::to_string(runs) + ", signal " + std::to_string(sig) + " after " +
                             std::to_string(delay) + " us" + (fails ? ", failing save" : "");
    ASSERT_NE(status, -1) << what << ": the program could not be driven";
    // A rescue holds the message whole; it is taken away for the next run.
    std::string rescue;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("vorntal2.dat.save", 0) != 0) continue;
      EXPECT_TRUE(rescue.empty()) << what << ": two rescues";
      rescue = read_file(name);
      std::filesystem::remove(e.path());
    }
    if (!rescue.empty()) {
      // A signal that lands before the program has read the last answer finds the dialogue unfinished: the
      // hang-up keeps the rows up to the last with text, as it does while editing.
      EXPECT_TRUE(rescue == m.bytes || (!fails && rescue == m.hangup))
          << what << ": the rescue holds part of a message (" << rescue.size() << " bytes)";
      ++rescued;
    }
    const int outcome = check(m, what);
    if (fails) {
      // The old file stays; a failed save that ran to its end kept the
      // message aside; a break before the save began ends with 255.
      EXPECT_EQ(outcome, 0) << what;
      if (status == 1) EXPECT_FALSE(rescue.empty()) << what << ": the message was lost";
      else EXPECT_TRUE(status == 128 + sig || (sig == SIGINT && status == 255)) << what << ": status " << status;
    } else if (sig == SIGINT) {
      // A break waits for a save that has begun; before that, nothing is written.
      EXPECT_TRUE(status == 0 || status == 255) << what << ": status " << status;
      EXPECT_EQ(outcome, status == 0 ? 1 : 0) << what;
    } else if (status == 0) {
      // Finished first, or caught SIGTERM or SIGHUP during the save, which
      // runs to its end before the program acts on the signal.
      EXPECT_EQ(outcome, 1) << what;
    } else {
      EXPECT_EQ(status, 128 + sig) << what;
      if (outcome >= 0) ++kept[outcome];
    }
  }
  EXPECT_GT(kept[0], 0);
  EXPECT_GT(kept[1], 0);
  EXPECT_GT(rescued, 0);

  // The next save removes what the last killed one left.
  const Message& m = current == kShort.bytes ? kLong : kShort;
  EXPECT_EQ(run(m, slow), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), m.bytes);
  EXPECT_EQ(temp_files(), 0);
}

}  // namespace
