#include "tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/common/temp_dir.h"

namespace tool {

namespace {

constexpr uid_t kNobody = 65534;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

Result run(const Run& r) {
  TempDir io;  // outside the folder under test, so nothing of it counts there
  io.write("in", r.input);
  const int in = ::open(io.path("in").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(io.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open(io.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<char*> argv{const_cast<char*>(MSGTOOL_BIN)};
  for (const std::string& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const bool drop = r.as_nobody && ::geteuid() == 0;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(r.cwd.c_str()) != 0) _exit(126);
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(126);
    ::execv(MSGTOOL_BIN, argv.data());
    _exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  Result res;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) res.status = WEXITSTATUS(status);
  res.out = slurp(io.path("out"));
  res.err = slurp(io.path("err"));
  return res;
}

Result run(const std::vector<std::string>& args, const std::string& input) {
  Run r;
  r.args = args;
  r.input = input;
  return run(r);
}

std::string utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

}  // namespace tool
