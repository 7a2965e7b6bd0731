// SAUCE records for the tests, built from the format's layout rather than
// by the writer under test, and art read as import reads it.
#pragma once

#include <cstdint>
#include <string>

#include "msgtool/msgtool.h"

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

// The art read into canvas and sauce as `import --ansi` reads it: empty, or
// the reason it was refused.
inline std::string read_art(const std::string& art, msgtool::Canvas& canvas, msgtool::Sauce& sauce) {
  msgtool::InputError err;
  const bool read = msgtool::read_ansi_art(reinterpret_cast<const uint8_t*>(art.data()), art.size(),
                                           msgtool::ArtEncoding::kGuess, canvas, err, sauce);
  return read ? "" : std::string(err.reason[0] ? err.reason : "refused");
}

// Window row y (from 0) of the canvas, its 40 cells as text.
inline std::string canvas_row(const msgtool::Canvas& canvas, int y) {
  return std::string(reinterpret_cast<const char*>(canvas.cells[y]), 40);
}
