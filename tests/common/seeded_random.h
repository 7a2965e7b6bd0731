// The random numbers of a random test. The seed is the test's own, or the
// one in VORNTAL_SEED when that is set, to replay a failure; while the
// generator lives, every failure names its seed. The numbers are the same
// with every standard library (mt19937's sequence is fixed; the library's
// distributions are not). The seed is printed as the generator starts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

class SeededRandom {
 public:
  using result_type = std::uint32_t;

  explicit SeededRandom(unsigned own)
      : seed_(chosen(own)),
        trace_(__FILE__, __LINE__, "random seed " + std::to_string(seed_) + " (VORNTAL_SEED=" +
                                       std::to_string(seed_) + " replays it)"),
        engine_(seed_) {
    std::printf("random seed %u (VORNTAL_SEED=%u replays it)\n", seed_, seed_);
  }
  // A seed of its own for every run.
  static unsigned fresh() { return std::random_device{}(); }

  unsigned seed() const { return seed_; }
  result_type operator()() { return static_cast<result_type>(engine_()); }
  // A whole number from lo to hi.
  int in(int lo, int hi) {
    return lo + static_cast<int>((*this)() % (static_cast<std::uint32_t>(hi - lo) + 1u));
  }
  // A whole number below n.
  unsigned below(unsigned n) { return (*this)() % n; }
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }

 private:
  static unsigned chosen(unsigned own) {
    const char* s = std::getenv("VORNTAL_SEED");
    return s != nullptr && *s != '\0' ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : own;
  }
  unsigned seed_;
  ::testing::ScopedTrace trace_;
  std::mt19937 engine_;
};
