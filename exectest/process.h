// What exectest needs of its process, apart from the report itself: the
// platform's own calls behind a few functions.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace exectest {

// Sets standard output up for the report (raw bytes, a closed pipe an
// error); returns true when it is a character device such as the screen.
bool prepare_stdout();

// A user break (Ctrl+C, Ctrl+Break) ends the program with status 255,
// unless breaks were switched off when it was started.
void catch_break();

// A code address as an offset from the start of the program's image, so
// the same statement gives the same location wherever it was loaded.
uint32_t image_offset(const void* addr);

// Writes to a file descriptor as write(2) does: the count written, or -1
// with the error number in errno. On Windows the numbers are Windows' own
// (ERROR_NO_DATA for a pipe nobody reads), but for a full disk, ENOSPC.
ssize_t os_write(int fd, const void* data, std::size_t size);

// After the closing lines: where the program's console window closes as
// it ends (on Windows, one started from Explorer), a line asking for a key
// and the wait for it. Nothing elsewhere.
void closing_wait();

// The parameter text of the command line.
std::string command_text(int argc, char** argv);

}  // namespace exectest
