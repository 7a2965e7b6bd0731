/*
 * Splits the command text into parameters, formats the error line, sends output in blocks and
 * works out the free-memory figure. Text gathers in the caller's Output until out_flush hands it
 * to write_whole, whose error number travels back up unchanged. A last out_flush must follow the
 * final out_put, or the tail stays unwritten. Numbers parsed by kb_field reach free_memory_figure
 * through MemoryFacts.
 */
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "exectest/exectest.h"

namespace exectest {

std::vector<std::string_view> split_params(std::string_view text) {
  std::vector<std::string_view> params;
  // char may be signed: bytes 128-255 must count as above 32
  const auto above_32 = [](char c) { return static_cast<unsigned char>(c) > 32; };
  for (auto i = std::find_if(text.begin(), text.end(), above_32); i != text.end();) {
    const auto end = std::find_if_not(i, text.end(), above_32);
    params.emplace_back(i, end);
    i = std::find_if(end, text.end(), above_32);
  }
  return params;
}

std::string_view error_line(int code, uint32_t location, TextBuf& buf) {
  // Location 0x12345 prints as 0001:2345; a negative code prints as 000.
  const int n = std::snprintf(buf.data, TextBuf::capacity(), "Runtime error %03d at %04X:%04X.\r\n",
                              code < 0 ? 0 : code % 1000, location >> 16, location & 0xFFFF);
  buf.len = static_cast<std::size_t>(n);
  return buf.view();
}

int write_whole(WriteFn fn, int fd, const char* data, std::size_t size) {
  if (size == 0) return 0;
  ssize_t n;
  // Only an interrupted call is repeated; a short count is never resumed.
  do {
    n = fn(fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == ENOSPC ? kDiskFull : errno;
  return static_cast<std::size_t>(n) < size ? kDiskFull : 0;
}

int out_flush(Output& out) {
  const std::size_t n = out.block.len;
  // Emptied before the write, so a failed block is not sent again.
  out.block.clear();
  return write_whole(out.write_fn, out.fd, out.block.data, n);
}

int out_put(Output& out, std::string_view text) {
  for (char ch : text) {
    out.block.put(ch);
    // Flushing once full leaves room for the next character: 300 bytes into an empty block send
    // 128 twice and keep 44.
    if (const int err = out.block.full() ? out_flush(out) : 0) return err;
  }
  return 0;
}

int out_end_statement(Output& out) { return out.per_statement ? out_flush(out) : 0; }

uint32_t free_memory_figure(const MemoryFacts& f) {
  uint64_t left = f.available.value_or(UINT64_MAX);
  // The inner min stops unsigned wraparound: limit 100 with 150 used leaves 0.
  if (f.as_limit) left = std::min(left, *f.as_limit - std::min(*f.as_limit, f.as_used));
  if (f.data_limit) left = std::min(left, *f.data_limit - std::min(*f.data_limit, f.data_used));
  return static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
}

std::optional<uint64_t> kb_field(std::string_view text, std::string_view key) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t eol = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    // The colon test rejects longer names that merely begin with key.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
    line.remove_prefix(key.size() + 1);
    // A blank value leaves an empty line, which from_chars reports as invalid.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    uint64_t kb = 0;
    const auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), kb);
    if (err == std::errc::invalid_argument) return std::nullopt;
    // Far beyond any 32-bit figure.
    if (err == std::errc::result_out_of_range || kb > UINT64_MAX / 1024) return UINT64_MAX;
    return kb * 1024;
  }
  return std::nullopt;
}

}  // namespace exectest
