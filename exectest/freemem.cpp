/*
 * Boils the memory facts down to one 32-bit figure, and reads the kB numbers that feed them.
 */
#include "exectest/freemem.h"

#include <algorithm>

namespace exectest {

// Starting from UINT64_MAX lets a missing fact impose nothing. Use above a limit counts as 0 left
// instead of wrapping: limit 100, used 150 gives 0.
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
    // The colon must follow the key at once, so a longer name with the same start is passed over.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
      continue;
    std::size_t i = key.size() + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // The first line with the key decides: without a digit there, later lines are not tried.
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
