// Commits the fault its argument names, so that a test can see the
// sanitizer build's settings catch it: "heap" writes past a heap block,
// "overflow" overflows a signed int, anything else returns 0.

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  if (std::strcmp(argv[1], "heap") == 0) {
    volatile char* p = new char[4];
    p[argc + 2] = 1;
    delete[] p;
  } else if (std::strcmp(argv[1], "overflow") == 0) {
    volatile int big = 2147483647;
    big = big + argc;
    return big == 0;
  }
  return 0;
}
