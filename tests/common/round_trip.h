// A message saved and loaded back, for the save-then-load tests of each
// platform's data-file code: lines that all differ, so a line read into
// the wrong slot or cut at the wrong place shows.
#pragma once

#include <string>

#include "datafile/message_file.h"
#include "textutil/textutil.h"

namespace round_trip {

constexpr int kKeptLines = 5;

// Window line y once the message is loaded back: the full lines of their
// own character, the fifth cut short, blanks past the kept lines.
inline std::string text(int y) {
  if (y < kKeptLines) return std::string(40, static_cast<char>(y * 12));
  return y == kKeptLines ? "five" : "";
}

// Saves the message with all twenty slots filled, those past the kept
// lines too, which the save must leave out.
inline mm::WriteResult save() {
  mm::LineTable lines{};
  for (int k = 1; k <= 20; ++k) lines[k].assign(std::string(40, static_cast<char>(k * 12)));
  lines[kKeptLines].assign("five");
  return mm::write_message_file(textutil::make_str("s"), textutil::make_str("X"), lines, kKeptLines);
}

}  // namespace round_trip
