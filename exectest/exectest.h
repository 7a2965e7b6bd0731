// exectest's parts: the report's texts, the output block and the free-memory
// figure (report.cpp), and the process's own calls (process_posix.cpp, process_win.cpp).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textutil/textutil.h"

namespace exectest {

// Room for the runtime error line.
using TextBuf = textutil::OutBuf<48>;

// The maximal runs of characters above code 32, as views into text.
std::vector<std::string_view> split_params(std::string_view text);

// "Runtime error NNN at HHHH:LLLL." and a line end: the error number as
// three digits, the location's high and low 16 bits in upper-case hex.
std::string_view error_line(int code, uint32_t location, TextBuf& buf);

// The error number of a file that took fewer bytes than it was given.
constexpr int kDiskFull = 101;

using WriteFn = ssize_t (*)(int, const void*, std::size_t);

// As write(2): the count written, or -1 with the error number in errno; on Windows
// Windows' own numbers (ERROR_NO_DATA for a pipe nobody reads), but ENOSPC for a full disk.
ssize_t os_write(int fd, const void* data, std::size_t size);

// Standard output as a 128-byte block, passed on when full, at the end of every
// output statement on a character device, and at the end of the run.
struct Output {
  int fd = 1;
  bool per_statement = false;  // true on a character device
  WriteFn write_fn = os_write;
  textutil::OutBuf<128> block;
};

// One write of the whole of data: 0, or the error number (kDiskFull when
// fewer bytes were taken or the device is full, else errno).
int write_whole(WriteFn fn, int fd, const char* data, std::size_t size);

// Each returns 0 or the error number of the write that failed, after which the block is empty.
int out_put(Output& out, std::string_view text);
int out_end_statement(Output& out);
int out_flush(Output& out);

// What the free-memory figure comes from, in bytes; a missing limit is no limit.
struct MemoryFacts {
  std::optional<uint64_t> available;  // the system's available memory
  std::optional<uint64_t> as_limit;   // RLIMIT_AS
  uint64_t as_used = 0;               // address space mapped now
  std::optional<uint64_t> data_limit; // RLIMIT_DATA
  uint64_t data_used = 0;             // data mappings counted against it
};

// The bytes this process could still allocate: the least any source leaves, at most 4294967295.
uint32_t free_memory_figure(const MemoryFacts& facts);

// The number of a "Key:  1234 kB" line of a /proc file, in bytes.
std::optional<uint64_t> kb_field(std::string_view text, std::string_view key);

// From /proc and getrlimit on Linux, from GlobalMemoryStatusEx on Windows.
MemoryFacts measure_memory();

// Sets standard output up for the report (raw bytes, a closed pipe an
// error); true when it is a character device such as the screen.
bool prepare_stdout();

// A user break (Ctrl+C, Ctrl+Break) ends the program with status 255, unless started with breaks off.
void catch_break();

// A code address as an offset from the start of the program's image, so
// the same statement gives the same location wherever it was loaded.
uint32_t image_offset(const void* addr);

// The parameter text of the command line: on POSIX the arguments after the
// program's name joined by single blanks, as a shell line would have read.
std::string command_text(int argc, const char* const* argv);

}  // namespace exectest
