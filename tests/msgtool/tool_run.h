// Runs the built msgtool with arguments, standard input and a folder of the
// test's choosing; its output and exit status come back.
#pragma once

#include <string>
#include <vector>

namespace tool {

struct Result {
  int status = -1;  // exit status; -1 when it did not exit
  std::string out, err;
};

struct Run {
  std::vector<std::string> args;
  std::string input;      // standard input
  std::string cwd = ".";  // where it runs
  bool as_nobody = false; // started as user nobody when the test runs as root
};

Result run(const Run& r);
// The same, the arguments alone, in the current folder.
Result run(const std::vector<std::string>& args, const std::string& input = "");

// UTF-8 of a code point.
std::string utf8(char32_t u);

}  // namespace tool
