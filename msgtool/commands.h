// The four jobs of msgtool, each returning the program's exit status.
#pragma once

#include "msgtool/canvas.h"

namespace msgtool {

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

// The default data file, in the current directory.
inline constexpr const char* kDefaultFile = mm::kFileName;

struct ImportOptions {
  const char* signature = nullptr;
  const char* program = nullptr;
  int lines = 0;  // 0: up to the last row that is not blank
  const char* output = kDefaultFile;
  bool ansi = false;  // --ansi; else a name ending in .ans is ANSI art
  ArtEncoding encoding = ArtEncoding::kGuess;  // --cp437, --utf8
  bool crop = false;  // --crop or --at: a 40x20 part of a larger picture
  int left = 1, top = 1;
};

int show_command(const char* file, bool plain);
int export_command(const char* file, bool ansi);
// show --plain for git's text conversion: what a file holds, a line
// saying why it is not a whole message, and status 0 all the same.
int textconv_command(const char* file);
int import_command(const char* text, const ImportOptions& opt);
int check_command(int count, char* const* files);

// "msgtool: NAME: reason" on standard error; "-" is named standard input.
void report(const char* name, const char* reason);

}  // namespace msgtool
