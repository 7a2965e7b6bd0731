// Starts a program that lies beside the test program as Windows starts one:
// one command-line text, which the program splits itself, no console of its
// own, standard input closed. Standard output goes to a pipe (read back), a
// pipe nobody reads, or a file; standard error to a pipe, read back.
#pragma once

#include <windows.h>

#include <string>

namespace winrun {

enum class Out { pipe, closed_pipe, file };

struct Outcome {
  std::string out, err;
  DWORD status = 0;
};

// line_rest follows the quoted program path as it is (so it begins with a
// blank when there are parameters).
Outcome run_beside(const std::wstring& program, const std::wstring& line_rest, Out out = Out::pipe,
                   const std::wstring& file = L"");

}  // namespace winrun
