// The few POSIX calls the shared unit tests use that the Windows C runtime
// lacks, for their build as Windows programs.
#pragma once

#ifdef __cplusplus
#include <direct.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <random>

// A fresh directory named after tmpl, its trailing XXXXXX replaced.
inline char* mkdtemp(char* tmpl) {
  const std::size_t n = std::strlen(tmpl);
  if (n < 6) return nullptr;
  static std::random_device seed;
  static std::mt19937 gen(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = n - 6; i < n; ++i) tmpl[i] = kLetters[gen() % (sizeof kLetters - 1)];
    if (_mkdir(tmpl) == 0) return tmpl;
  }
  return nullptr;
}
#endif
