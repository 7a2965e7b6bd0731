/*
 * Starts the exectest program through the shared process runner and builds the text its report is
 * compared with. The memory figure can be cut out of real output and handed to the expected
 * report, so the comparison need not know it beforehand.
 */
#include "child.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/common/process.h"

namespace extest {

// A file that can't be opened gives the same empty string as an empty one; a read error ends the
// loop and keeps the bytes so far.
std::string slurp(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

Result run(const Launch& launch) {
  proc::Launch l;
  l.argv = {EXECTEST_BIN};
  l.argv.insert(l.argv.end(), launch.args.begin(), launch.args.end());
  l.out = launch.sink;
  // The process id keeps test processes running side by side from sharing an output file.
  l.out_file = ::testing::TempDir() + "exectest_out_" + std::to_string(getpid());
  l.read_err = true;
  l.session = true;
  l.close_fds = true;
  l.file_size = launch.file_size;
  l.address_space = launch.address_space;
  const Result r = proc::run(l);
  if (launch.sink == Sink::file) unlink(l.out_file.c_str());
  return r;
}

std::string report(std::string_view memory, const std::vector<std::string>& params) {
  std::string s = "This is the first line of a test executable...\r\n\r\n";
  s += "Amount of free memory is " + std::string(memory) + " bytes.\r\n\r\n";
  s += "Number of command line parameters = " + std::to_string(params.size()) + "\r\n";
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // Numbers are padded to two places: 1 gives "Param  1", 12 gives "Param 12".
    s += "\tParam " + (n.size() < 2 ? " " + n : n) + ": " + params[i] + "\r\n";
  }
  s += "\r\nWaiting for a keystroke....Got one!\r\n\r\n";
  s += "Below is the last line of this test (what movie is it from?).\r\n";
  s += "End of line.\r\n";
  return s;
}

std::string memory_figure(std::string_view out) {
  constexpr std::string_view kBefore = "Amount of free memory is ";
  const std::size_t at = out.find(kBefore);
  // Empty when the phrase is missing, and also when no digit directly follows it.
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kBefore.size();
  std::size_t end = start;
  while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
  return std::string(out.substr(start, end - start));
}

}  // namespace extest
