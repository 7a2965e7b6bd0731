// The check book: each check printed as it is made, then the summary.
#include <cstdio>

#include "stage.h"

namespace rt {

void Book::check(const std::string& name, bool ok, const std::string& detail) {
  if (ok) {
    ++passed_;
    std::printf("PASS  %s %s\n", terminal_.c_str(), name.c_str());
  } else {
    ++failed_;
    std::printf("FAIL  %s %s%s%s\n", terminal_.c_str(), name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  }
  std::fflush(stdout);
}

int Book::finish() const {
  std::printf("%s: %d passed, %d failed\n", terminal_.c_str(), passed_, failed_);
  return failed_ == 0 ? 0 : 1;
}

}  // namespace rt
