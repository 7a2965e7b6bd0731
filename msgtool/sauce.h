// The SAUCE record ANSI art files end with: 128 bytes found from the end,
// after an optional SUB and an optional COMNT block of 64-byte lines.
// Neither is ever part of the picture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgtool {

constexpr std::size_t kSauceSize = 128, kCommentLine = 64;
constexpr int kMaxComments = 8;

struct Sauce {
  bool present = false;
  std::size_t picture_size = 0;  // the bytes before the SUB, COMNT and record
  uint8_t data_type = 0, file_type = 0;
  int width = 0, height = 0;  // TInfo1, TInfo2
  int comments = 0;           // comment lines read
  uint8_t comment[kMaxComments][kCommentLine];
};
// Reads the record and comments at the end of data; without a record,
// the picture is all the bytes up to the first SUB.
void sauce_read(const uint8_t* data, std::size_t n, Sauce& s);
// Why SAUCE's data and file type are not character art, or nullptr.
const char* sauce_not_art(const Sauce& s);

// A SUB, the comment lines and a record for `size` bytes of ANSi art
// `width` x `height`, the title, author and group from the PC bytes given.
struct SauceFields {
  const uint8_t* title; int title_len;
  const uint8_t* author; int author_len;
  const char* group;
  const uint8_t (*comment)[kCommentLine]; int comments;
};
constexpr std::size_t kSauceWriteMax = 1 + 5 + kMaxComments * kCommentLine + kSauceSize;
// Writes to out (kSauceWriteMax bytes at least); returns the count.
std::size_t sauce_write(std::size_t size, int width, int height, const SauceFields& f, uint8_t* out);

}  // namespace msgtool
