#include <algorithm>
#include <cerrno>

#include "exectest/exectest.h"
#include "textutil/textutil.h"

namespace exectest {

std::string join_args(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::vector<std::string_view> split_params(std::string_view text) {
  std::vector<std::string_view> params;
  std::size_t i = 0;
  while (i < text.size()) {
    // char may be signed: bytes 128-255 must count as above 32
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32) ++i;
    if (i > start) params.push_back(text.substr(start, i - start));
  }
  return params;
}

namespace {

void put_hex4(TextBuf& buf, uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) buf.put(kHex[(value >> shift) & 15]);
}

}  // namespace

std::string_view error_line(int code, uint32_t location, TextBuf& buf) {
  textutil::DecimalBuf num;
  const int value = code < 0 ? 0 : code % 1000;
  buf.clear();
  buf.put("Runtime error ");
  buf.put(textutil::decimal(value, 3, num, '0'));
  buf.put(" at ");
  put_hex4(buf, location >> 16);
  buf.put(':');
  put_hex4(buf, location & 0xFFFF);
  buf.put(".\r\n");
  return buf.view();
}

int write_whole(WriteFn fn, int fd, const char* data, std::size_t size) {
  if (size == 0) return 0;
  if (fn == nullptr) fn = os_write;
  ssize_t n;
  do {
    n = fn(fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == ENOSPC ? kDiskFull : errno;
  return static_cast<std::size_t>(n) < size ? kDiskFull : 0;
}

int out_flush(Output& out) {
  const std::size_t n = out.block.len;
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

uint32_t free_memory_figure(const MemoryFacts& f) {
  uint64_t left = f.available.value_or(UINT64_MAX);
  if (f.as_limit) left = std::min(left, *f.as_limit > f.as_used ? *f.as_limit - f.as_used : 0);
  if (f.data_limit)
    left = std::min(left, *f.data_limit > f.data_used ? *f.data_limit - f.data_used : 0);
  return static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
}

std::optional<uint64_t> kb_field(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
      continue;
    std::size_t i = key.size() + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    uint64_t kb = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      if (kb > UINT64_MAX / 10240) return UINT64_MAX;  // far beyond any 32-bit figure
      kb = kb * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    return kb * 1024;
  }
  return std::nullopt;
}

}  // namespace exectest
