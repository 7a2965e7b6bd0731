// Saves through links and rescues next to earlier ones, in folders that
// cannot take them, killed or signalled at random moments: no message is
// ever lost or cut, no earlier rescue replaced, no link replaced, and no
// file gets a mode bit that the file it stands for did not have.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
  std::string sig, bytes;
};

Message message(int n) {
  Message m;
  m.kept = 1 + n % 20;
  std::string text;
  for (int k = 1; k <= m.kept; ++k) {
    const std::string line(k == m.kept ? 5 : 40, static_cast<char>('a' + n % 26));
    m.lines[k].assign(line);
    text += line;
  }
  m.sig = "run " + std::to_string(n);
  m.bytes = data_file(m.sig, "", text);
  return m;
}

volatile sig_atomic_t g_signalled = 0;
void note_signal(int) { g_signalled = 1; }

// Runs body in a child slowed down at every file call; SIGTERM and SIGHUP
// are taken as the program takes them while it saves (noted, acted on
// afterwards), so only SIGKILL can cut the work short. The parent sends
// sig after delay_us. Returns the wait status.
template <typename Body>
int run_child(unsigned seed, const std::function<void(Injector&)>& setup, Body body, int sig, long delay_us) {
  // Held until the child's handlers are in place, however early it comes.
  sigset_t both, old;
  sigemptyset(&both);
  sigaddset(&both, SIGTERM);
  sigaddset(&both, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &both, &old);
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct sigaction sa{};
    sa.sa_handler = note_signal;  // no SA_RESTART: calls are interrupted
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    Injector inj;
    inj.before = [r = std::minstd_rand(seed)](int) mutable {
      timespec ts{0, static_cast<long>(r() % 120) * 1000};
      ::nanosleep(&ts, nullptr);
    };
    setup(inj);
    faults::ScopedFaults swap(inj);
    body();
    ::_exit(g_signalled ? 3 : 0);
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return faults::signal_and_reap(pid, sig, delay_us);
}

// Every regular file in folder, by name, with its bytes.
std::map<std::string, std::string> files_in(const std::string& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.is_symlink() || !e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    m[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return m;
}

bool is_rescue_name(const std::string& n) { return n.rfind("vorntal2.dat.save", 0) == 0; }

mode_t mode_of(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(RescueKilled, LinksAndRescuesAtRandomMoments) {
  SeededRandom rng(SeededRandom::fresh());
  ScopedTempDir dir;
  TempDir shared, home, temp;
  const std::string here = dir.path();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t modes[] = {0600, 0640, 0644, 0666, 04755, 02770, 0700};
  const int sigs[] = {SIGKILL, SIGTERM, SIGHUP};
  std::map<std::string, std::string> rescues;  // every rescue made so far, where it is
  std::string target_bytes = "the shared message";
  shared.write("msg.dat", target_bytes);
  ::chmod(shared.path("msg.dat").c_str(), 0640);
  ASSERT_EQ(::symlink(shared.path("msg.dat").c_str(), "vorntal2.dat"), 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int runs = 0, rescued = 0, saved = 0;
  for (; runs < 400 && std::chrono::steady_clock::now() < deadline; ++runs) {
    const Message m = message(runs);
    const int sig = sigs[rng.in(0, 2)];
    const long delay = rng.in(0, 3000);
    const unsigned seed = rng();
    std::string what = "run " + std::to_string(runs) + ", signal " + std::to_string(sig) + " after " +
                       std::to_string(delay) + " us";
    if (rng.in(0, 1) == 0) {
      // A save through the link, over a target of a random mode.
      const mode_t old_mode = modes[rng.in(0, 6)];
      ::chmod(shared.path("msg.dat").c_str(), old_mode);
      what += ", save through a link over mode " + std::to_string(old_mode);
      SCOPED_TRACE(what);
      const int status = run_child(
          seed, [](Injector&) {},
          [&] { mm::write_message_file(textutil::make_str(m.sig), textutil::make_str(""), m.lines, m.kept); },
          sig, delay);
      const std::string now = shared.read("msg.dat");
      ASSERT_TRUE(now == target_bytes || now == m.bytes) << "the target is neither old nor new";
      if (WIFEXITED(status)) {
        EXPECT_EQ(now, m.bytes);
      }
      if (now == m.bytes) ++saved;
      target_bytes = now;
      ASSERT_EQ(std::filesystem::read_symlink("vorntal2.dat"), shared.path("msg.dat")) << "the link was replaced";
      const mode_t mode = mode_of(shared.path("msg.dat"));
      ASSERT_TRUE(S_ISREG(mode));
      EXPECT_EQ(mode & 07777, now == m.bytes ? old_mode & 0777 : old_mode) << "a mode bit appeared";
      EXPECT_LE(files_in(shared.path()).size(), 2u) << "temporary files pile up beside the target";
    } else {
      // A rescue, next to the earlier ones, in a current folder that may
      // not take it, a home that may not either.
      const bool here_fails = rng.in(0, 2) == 0, home_fails = here_fails && rng.in(0, 1) == 0;
      if (rng.in(0, 5) == 0 && !std::filesystem::exists("vorntal2.dat.save.ro")) {
        dir.write("vorntal2.dat.save.ro", "a read-only stranger");
        ::chmod("vorntal2.dat.save.ro", 0444);
      }
      what += std::string(", rescue") + (here_fails ? ", here read-only" : "") + (home_fails ? ", home too" : "");
      SCOPED_TRACE(what);
      auto setup = [&](Injector& inj) {
        inj.home = home.path().c_str();
        inj.temp = temp.path().c_str();
        inj.fail = [&inj, here_fails, home_fails, &home](faults::Op op, int) {
          if (op != faults::kMakeTemp && op != faults::kCreate) return 0;
          const std::string& n = inj.created.back();
          if (here_fails && n.find('/') == std::string::npos) return EROFS;
          if (home_fails && n.rfind(home.path(), 0) == 0) return EACCES;
          return 0;
        };
      };
      const int status = run_child(
          seed, setup,
          [&] { mm::write_rescue_file(textutil::make_str(m.sig), textutil::make_str(""), m.lines, m.kept); },
          sig, delay);
      // Every earlier rescue still there, whole; at most one new, whole.
      int fresh = 0;
      for (const auto& [folder, prefix] : {std::pair{here, std::string()}, std::pair{home.path(), home.path() + "/"},
                                           std::pair{temp.path(), temp.path() + "/"}}) {
        for (const auto& [name, bytes] : files_in(folder)) {
          if (!is_rescue_name(name)) continue;
          const std::string key = prefix + name;
          const auto earlier = rescues.find(key);
          if (earlier != rescues.end()) {
            EXPECT_EQ(bytes, earlier->second) << key << " was changed";
            continue;
          }
          if (name == "vorntal2.dat.save.ro") continue;
          ++fresh;
          EXPECT_EQ(bytes, m.bytes) << key << " holds part of a message";
          const mode_t mode = mode_of(folder + "/" + name) & 07777;
          // The data file is a link: the file at its end lends its bits.
          EXPECT_EQ(mode, folder == temp.path() ? 0600u : mode_of(shared.path("msg.dat")) & 0777) << key;
          rescues[key] = bytes;
        }
      }
      for (const auto& [key, bytes] : rescues) {
        const std::string path = key[0] == '/' ? key : here + "/" + key;
        EXPECT_TRUE(std::filesystem::exists(path)) << key << " is gone";
      }
      EXPECT_LE(fresh, 1);
      if (WIFEXITED(status)) {
        EXPECT_EQ(fresh, 1) << "the message was lost";
      } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL) << "only SIGKILL may cut a rescue short";
      }
      rescued += fresh;
    }
  }
  EXPECT_GT(runs, 0);
  std::printf("%d runs: %d saves through the link landed, %d rescues kept\n", runs, saved, rescued);
}

}  // namespace
