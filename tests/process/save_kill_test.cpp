// Saves killed at each of their calls and at random moments: afterwards
// the data file is always the whole old file or the whole new one, and what
// a killed save left behind never stops the next.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "datafile/message_file.h"
#include "fault_ops.h"
#include "tests/common/data_file.h"
#include "tests/common/seeded_random.h"
#include "tests/common/temp_dir.h"

namespace {

using faults::Injector;

struct Message {
  mm::LineTable lines{};
  int kept = 1;
  std::string bytes;  // the file it makes
};

// kept lines of c, the last one short.
Message message(char c, int kept) {
  Message m;
  m.kept = kept;
  std::string text;
  for (int k = 1; k <= kept; ++k) {
    const std::string line(k == kept ? 7 : 40, c);
    m.lines[k].assign(line);
    text += line;
  }
  m.bytes = data_file(std::string(3, c), "", text);
  return m;
}

void save(const Message& m) {
  const std::string sig(3, m.bytes[0]);
  mm::write_message_file(textutil::make_str(sig), textutil::make_str(""), m.lines, m.kept);
}

// Runs a save in a child set up by setup; returns its wait status. With
// sig, the parent sends it after delay_us.
template <typename Setup>
int save_in_child(const Message& m, Setup setup, int sig = 0, long delay_us = 0) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    Injector inj;
    setup(inj);
    faults::ScopedFaults swap(inj);
    save(m);
    ::_exit(0);
  }
  return faults::signal_and_reap(pid, sig, delay_us);
}

class SaveKilled : public ::testing::Test {
 protected:
  ScopedTempDir dir;
  const Message a = message('a', 3), b = message('b', 20);
  std::string current;  // what the data file holds

  void SetUp() override {
    dir.write("vorntal2.dat", "the first file");
    current = "the first file";
  }
  // The message to save next: never what the file holds already, so that
  // old and new can be told apart.
  const Message& next() const { return current == a.bytes ? b : a; }
  // The file after a run that was to write m: old or new, whole, and at
  // most the one temporary file a killed save left, as the save before it
  // removed its own. Returns true when the file is the new one.
  bool check(const Message& m, const std::string& what) {
    const std::string now = dir.read("vorntal2.dat");
    if (now != current && now != m.bytes)
      ADD_FAILURE() << what << ": the file is " << now.size() << " bytes, neither old nor new";
    EXPECT_LE(dir.others("vorntal2.dat"), 1) << what << ": temporary files pile up";
    const bool is_new = now == m.bytes;
    current = now;
    return is_new;
  }
};

// A kill just before and just after each call of the save from mkstemp
// on, for a short and a full message. Each run starts from the other
// message in place and whatever temporary file the run before left.
TEST_F(SaveKilled, AtEveryCall) {
  for (const Message* m : {&a, &b}) {
    const Message& old = m == &a ? b : a;
    // The calls of a whole save, in turn.
    dir.write("vorntal2.dat", old.bytes);
    Injector probe;
    {
      faults::ScopedFaults swap(probe);
      save(*m);
    }
    ASSERT_EQ(dir.read("vorntal2.dat"), m->bytes);
    const auto& order = probe.order;
    const auto renamed_at = std::find(order.begin(), order.end(), faults::kRename) - order.begin();
    ASSERT_LT(renamed_at, static_cast<long>(order.size()));

    for (const bool after : {false, true}) {
      for (int k = 1; k <= static_cast<int>(order.size()); ++k) {
        const std::string what = std::string(after ? "after " : "before ") + "call " + std::to_string(k) + " (" +
                                 faults::op_name(order[k - 1]) + ") of a save of " + std::to_string(m->kept) + " lines";
        dir.write("vorntal2.dat", old.bytes);
        current = old.bytes;
        const int status = save_in_child(*m, [&](Injector& inj) {
          // Calls removing an earlier run's temporary file are not counted.
          auto kill_here = [&inj, k, n = 0](int) mutable {
            if (inj.calls[faults::kMakeTemp] > 0 && ++n == k) ::raise(SIGKILL);
          };
          (after ? inj.after : inj.before) = kill_here;
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what << ": not killed";
        const bool is_new = check(*m, what);
        // Calls 1 to k - 1 (with after, 1 to k) were made.
        EXPECT_EQ(is_new, (after ? k : k - 1) > renamed_at) << what;
      }
    }
  }
  // The temporary file of the last killed run is removed by the next save.
  save(a);
  EXPECT_EQ(dir.read("vorntal2.dat"), a.bytes);
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// SIGKILL, SIGTERM and SIGHUP at random moments of slowed-down saves, for a
// bounded time.
TEST_F(SaveKilled, AtRandomMoments) {
  SeededRandom rng(SeededRandom::fresh());
  auto slow = [&rng](Injector& inj) {
    const auto seed = static_cast<unsigned>(rng());
    inj.before = [r = std::minstd_rand(seed)](int) mutable {
      timespec ts{0, static_cast<long>(r() % 150) * 1000};
      ::nanosleep(&ts, nullptr);
    };
  };
  // How long a whole slowed save takes here and now.
  const auto t0 = std::chrono::steady_clock::now();
  save_in_child(b, slow);
  check(b, "unkilled");
  const long span_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() * 6 / 5;

  const int sigs[] = {SIGKILL, SIGTERM, SIGHUP};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int runs = 0;
  for (; runs < 300 && std::chrono::steady_clock::now() < deadline; ++runs) {
    const Message& m = next();
    const int sig = sigs[runs % 3];
    const long delay = static_cast<long>(rng() % static_cast<unsigned>(span_us + 1));
    const int status = save_in_child(m, slow, sig, delay);
    const bool is_new = check(m, "run " + std::to_string(runs) + ", signal " + std::to_string(sig) + " after " +
                                     std::to_string(delay) + " us");
    if (WIFEXITED(status)) {
      EXPECT_TRUE(is_new);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), sig);
    }
  }
  EXPECT_GT(runs, 0);
  save(a);
  EXPECT_EQ(dir.read("vorntal2.dat"), a.bytes);
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

}  // namespace
