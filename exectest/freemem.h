// The free-memory figure of the report: the bytes this process could still
// allocate, limited by what the system has available and by the process's
// own address-space and data-size limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace exectest {

// What the figure is made of, in bytes. A missing limit is no limit.
struct MemoryFacts {
  std::optional<uint64_t> available;  // the system's available memory
  std::optional<uint64_t> as_limit;   // RLIMIT_AS
  uint64_t as_used = 0;               // address space mapped now
  std::optional<uint64_t> data_limit; // RLIMIT_DATA
  uint64_t data_used = 0;             // data mappings counted against it
};

// The smallest of what each source leaves, at most 4294967295.
uint32_t free_memory_figure(const MemoryFacts& facts);

// The number of a "Key:  1234 kB" line of a /proc file, in bytes.
std::optional<uint64_t> kb_field(std::string_view text, std::string_view key);

// The facts of this process: from /proc and getrlimit on Linux, from
// GlobalMemoryStatusEx on Windows.
MemoryFacts measure_memory();

}  // namespace exectest
