// Standard output as exectest writes it: a 128-byte block, passed on when
// full, at the end of every output statement when the output is a character
// device, and at the end of the run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "textutil/outbuf.h"

namespace exectest {

constexpr std::size_t kBlockSize = 128;

// The error number of a file that took fewer bytes than it was given.
constexpr int kDiskFull = 101;

using WriteFn = ssize_t (*)(int, const void*, std::size_t);

struct Output {
  int fd = 1;
  bool per_statement = false;  // true on a character device
  WriteFn write_fn = nullptr;  // nullptr: os_write
  textutil::OutBuf<kBlockSize> block;
};

// One write of the whole of data. Returns 0, or the error number: kDiskFull
// when fewer bytes were taken (a full device counts so too), else errno.
int write_whole(WriteFn fn, int fd, const char* data, std::size_t size);

// Each returns 0 or the error number of the write that failed; after a
// failure the block is empty.
int out_put(Output& out, std::string_view text);
int out_end_statement(Output& out);
int out_flush(Output& out);

}  // namespace exectest
