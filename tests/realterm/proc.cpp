/*
 * Starts child programs, collects their output and reads, writes and compares files for the stage.
 * Each child leads a process group of its own, so a signal to the negative pid also reaches what
 * it started in that group. A child from spawn stays with the caller, who polls it with alive and
 * ends it with stop; run waits for its own child and reaps it before returning.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "stage.h"

namespace rt {
namespace {

// Monotonic, so setting the system clock cannot stretch or cut a deadline.
long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const Env& env, const std::string& dir,
                             int out_fd) {
  setpgid(0, 0);
  for (const std::string& e : env.set) {
    const std::size_t eq = e.find('=');
    // Split at the first '=', so a value may hold more of them.
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  // Exit status 126 means the folder could not be entered, 127 below that the program could not be
  // executed; run hands both on as ordinary statuses.
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(null_fd, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

}  // namespace

pid_t spawn(const std::vector<std::string>& argv, const Env& env, const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) exec_child(argv, env, dir, -1);
  // Set in the child too: whichever side runs first, the group exists before a kill needs it.
  if (pid > 0) setpgid(pid, pid);
  return pid;
}

int run(const std::vector<std::string>& argv, std::string* out, int timeout_ms, const Env& env) {
  int p[2];
  if (pipe(p) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    exec_child(argv, env, "", p[1]);
  }
  // While the parent held this write end, read would never report the end of the output.
  close(p[1]);
  if (pid < 0) {
    close(p[0]);
    return -1;
  }
  setpgid(pid, pid);
  const long end = now_ms() + timeout_ms;
  std::string got;
  for (;;) {
    // Taken anew each round, so a child that keeps printing cannot push the deadline back.
    const long left = end - now_ms();
    if (left <= 0) break;
    pollfd pf{p[0], POLLIN, 0};
    const int pr = poll(&pf, 1, static_cast<int>(left));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) break;
    char buf[4096];
    const ssize_t r = read(p[0], buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  close(p[0]);
  int status = 0;
  // The output ended; give the process the rest of the time to exit.
  for (;;) {
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (now_ms() >= end) {
      // Past the deadline the whole group goes, and *out stays as it was.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    sleep_ms(10);
  }
  if (out) *out = got;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps a child that has ended; later calls then get -1 from waitpid and still answer false.
bool alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    // Non-zero also covers a child that alive has already reaped. The polls allow 100 x 20 ms,
    // about 2 s, before SIGKILL.
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;
    sleep_ms(20);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void sleep_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only that.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':')) {
    if (access((d + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

bool write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
  return static_cast<bool>(f);
}

// For "abX" against "abY" the offset is 2 and the dumps read 61 62 [58 and 61 62 [59. If one
// string is a prefix of the other, the offset is the shorter length.
std::string describe_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::ostringstream s;
  s << got.size() << " bytes, " << want.size() << " expected; first difference at offset " << at;
  auto hex = [&](const std::string& b) {
    std::ostringstream h;
    const std::size_t from = at > 8 ? at - 8 : 0;
    for (std::size_t i = from; i < b.size() && i < at + 16; ++i) {
      char x[8];
      std::snprintf(x, sizeof x, "%s%02x", i == at ? " [" : " ", static_cast<unsigned char>(b[i]));
      h << x;
    }
    return h.str();
  };
  s << "\n      got:" << hex(got) << "\n     want:" << hex(want);
  return s.str();
}

}  // namespace rt
