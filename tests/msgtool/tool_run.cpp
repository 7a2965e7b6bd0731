/*
 * Puts the input in a temporary file, launches the tool with that file as standard input, and
 * returns its exit code and both outputs.
 */
#include "tool_run.h"

#include "tests/common/process.h"
#include "tests/common/temp_dir.h"

namespace tool {

Result run(const Run& r) {
  TempDir io;  // outside the folder under test, so nothing of it counts there
  io.write("in", r.input);
  proc::Launch l;
  l.argv = {MSGTOOL_BIN};
  // The binary's path stays first, as argv[0], so callers pass only the arguments proper.
  l.argv.insert(l.argv.end(), r.args.begin(), r.args.end());
  l.dir = r.cwd;
  l.in_file = io.path("in");
  l.read_err = true;
  l.as_nobody = r.as_nobody;
  const proc::Result p = proc::run(l);
  return {p.exit_code, p.out, p.err};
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
    // U+00E9 splits into 3 and 0x29, giving C3 A9.
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // U+2588 splits into 2, 0x16 and 8, giving E2 96 88.
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

}  // namespace tool
