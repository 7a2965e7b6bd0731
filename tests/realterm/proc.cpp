/*
 * Starts and times the stage's child programs through the proc runner, and supplies the file,
 * sleep and byte-comparison helpers its sessions use. Bringing up the X server builds on spawn:
 * the server picks its own display number and reports it through a pipe, which is polled alongside
 * a liveness check. The helpers keep no state between calls.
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
#include "tests/common/process.h"

namespace rt {

pid_t spawn(const std::vector<std::string>& argv, const Env& env, const std::string& dir) {
  proc::Launch l;
  l.argv = argv;
  l.env = env.set;
  l.dir = dir;
  l.out = proc::Sink::null;
  return proc::start(l);
}

int run(const std::vector<std::string>& argv, std::string* out, int timeout_ms, const Env& env) {
  proc::Launch l;
  l.argv = argv;
  l.env = env.set;
  const proc::Result r = proc::run(l, timeout_ms);
  if (out) *out = r.out;
  return r.timed_out ? -1 : r.exit_code;
}

// Starts Xvfb on a free display; false when it does not come up.
bool start_x(pid_t& pid, std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset"});
  // With our copy of the write end closed, read returns 0 once Xvfb is gone; left open, end of
  // file would never come.
  close(fds[1]);
  std::string got;
  pollfd pf{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on until the newline. At most 300 passes of
  // up to 100 ms each bound the wait to about 30 s.
  for (int waited = 0; waited < 30000 && got.find('\n') == std::string::npos; waited += 100) {
    if (poll(&pf, 1, 100) > 0) {
      char b[32];
      const ssize_t n = read(fds[0], b, sizeof b);
      if (n <= 0) break;
      got.append(b, static_cast<std::size_t>(n));
    }
    if (!alive(pid)) break;
  }
  close(fds[0]);
  if (got.empty() || got.find('\n') == std::string::npos) {
    stop(pid);
    pid = -1;
    return false;
  }
  // "99\n" becomes ":99".
  display = ":" + got.substr(0, got.find('\n'));
  return true;
}

void sleep_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in ts, so the next pass sleeps only the
  // rest.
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

std::string describe_difference(const std::string& got, const std::string& want) {
  // Where one string is a prefix of the other, this stops at the shorter length; for equal
  // strings, at their common size.
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::ostringstream s;
  s << got.size() << " bytes, " << want.size() << " expected; first difference at offset " << at;
  auto hex = [&](const std::string& b) {
    std::ostringstream h;
    // For a difference at 20 the view covers offsets 12 to 35, with 20 after the bracket; a string
    // that ends earlier shows fewer bytes.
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
