// realterm_stage TERMINAL MSGMAKER OUT_DIR
//
// Runs one user session of msgmaker in a real terminal and judges it by the
// file it saved, its exit status and what the terminal shows. TERMINAL is
// one of xterm, urxvt, st, tmux, screen (X terminals under Xvfb) or
// linux-console (only with VORNTAL_LINUX_CONSOLE=1). Exit 0: all checks
// passed; 1: a check failed; 77: the terminal cannot be had here (skipped).
#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "stage.h"


int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TERMINAL MSGMAKER OUT_DIR\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string terminal = argv[1];
  mkdir(argv[3], 0755);
  // Absolute: the programs run in folders of their own.
  char bin[PATH_MAX], dir[PATH_MAX];
  if (!realpath(argv[2], bin) || !realpath(argv[3], dir)) {
    std::fprintf(stderr, "%s: no such file: %s or %s\n", argv[0], argv[2], argv[3]);
    return 2;
  }
  const std::string msgmaker = bin, out = dir;
  if (terminal == "linux-console") {
    // It takes the machine's first virtual console over for a while, which
    // nobody running the tests on a desktop expects: only when asked.
    const char* asked = std::getenv("VORNTAL_LINUX_CONSOLE");
    if (!asked || std::strcmp(asked, "1") != 0) {
      std::printf("realterm linux-console: skipped: not asked for (VORNTAL_LINUX_CONSOLE=1 runs it on /dev/tty1)\n");
      return 77;
    }
    return rt::run_linux_console(msgmaker, out);
  }
  if (terminal == "xterm-mouse") return rt::run_x_pointer(msgmaker, out);
  if (terminal == "xterm-vga" || terminal == "xterm-theme" || terminal == "sakura-vga" || terminal == "sakura-theme")
    return rt::run_x_palette(terminal, msgmaker, out);
  return rt::run_x_terminal(terminal, msgmaker, out);
}
