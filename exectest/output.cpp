/*
 * Gathers text in a block and passes it on through out_flush, whether the block is full, a
 * statement ends or the run does.
 */
#include "exectest/output.h"

#include <cerrno>

#include "exectest/process.h"

namespace exectest {

int write_whole(WriteFn fn, int fd, const char* data, std::size_t size) {
  if (size == 0) return 0;
  if (fn == nullptr) fn = os_write;
  ssize_t n;
  // Only an interrupted call is repeated. A short count is final: 100 of 128 bytes taken gives
  // kDiskFull.
  do {
    n = fn(fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == ENOSPC ? kDiskFull : errno;
  return static_cast<std::size_t>(n) < size ? kDiskFull : 0;
}

int out_flush(Output& out) {
  const std::size_t n = out.block.len;
  // Emptied before the write, so a failed block is not sent twice; the bytes must outlast clear().
  out.block.clear();
  return write_whole(out.write_fn, out.fd, out.block.data, n);
}

int out_put(Output& out, std::string_view text) {
  for (char ch : text) {
    out.block.put(ch);
    if (out.block.full()) {
      if (const int err = out_flush(out)) return err;
    }
  }
  return 0;
}

int out_end_statement(Output& out) {
  return out.per_statement ? out_flush(out) : 0;
}

}  // namespace exectest
