// SAUCE records for the tests, built from the format's layout rather than
// by the writer under test.
#pragma once

#include <string>

// 128 bytes: the title, data and file type, TInfo1 (the width) and the
// number of comment lines.
inline std::string sauce_record(const std::string& title, int data_type, int file_type, int width, int comments) {
  std::string r = "SAUCE00" + title + std::string(35 - title.size(), ' ') + std::string(40, ' ') + "20270104";
  r += std::string(4, '\0');  // file size
  r += static_cast<char>(data_type);
  r += static_cast<char>(file_type);
  r += static_cast<char>(width & 0xFF);
  r += static_cast<char>(width >> 8);
  r += std::string(6, '\0');  // TInfo2-4
  r += static_cast<char>(comments);
  r += std::string(23, '\0');  // flags, font name
  return r;
}
