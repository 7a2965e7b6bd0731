// The texts of exectest's report: the parameters taken from the command line
// and the runtime error line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace exectest {

// Room for the runtime error line.
struct TextBuf {
  char c[48];
};

// The command-line text: the arguments after the program name joined by
// single blanks, the way a shell line would have read.
std::string join_args(int argc, const char* const* argv);

// The maximal runs of characters above code 32; every code 0-32 separates.
// The views point into text.
std::vector<std::string_view> split_params(std::string_view text);

// "Runtime error NNN at HHHH:LLLL." and a line end: the error number as
// three digits, the location's high and low 16 bits in upper-case hex.
std::string_view error_line(int code, uint32_t location, TextBuf& buf);

}  // namespace exectest
