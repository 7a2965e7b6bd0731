// A data file as a tool reads it: its bytes, what F5 would take from them, and what is wrong with them, if anything.
#pragma once

#include "datafile/message_file.h"

namespace mm {

// More than any data file holds (80 + 32767 bytes): a file that fills it is too long for every length its header
// can give.
constexpr std::size_t kReadCap = 1 << 16;

struct FileBytes {
  uint8_t data[kReadCap];
  std::size_t size = 0;
  bool more = false;  // the file goes on past kReadCap
};
// Reads the file at path ("-": standard input); 0 or the error number. With
// regular_only, anything but a regular file is refused unopened, as F5 does.
int read_file_bytes(const char* path, FileBytes& out, bool regular_only = false);

// What F5 takes from the file: the fields up to their first zero byte, N, and the text read over blank rows.
struct Contents {
  int text_length = 0;  // N as the header gives it
  Signature signature;
  ExecName exec_name;
  LineTable lines;
  int rows = 0;  // rows the text reaches, 0-20
};
void decode_contents(const FileBytes& f, Contents& c);

struct Fault {
  char reason[112] = {};
};
// Whether F5 would refuse the file or take less or more than it holds; the reason to out.
bool load_fault(const FileBytes& f, const Contents& c, Fault& out);
// load_fault, or fields and text other than the save writes them.
bool check_fault(const FileBytes& f, const Contents& c, Fault& out);

}  // namespace mm
