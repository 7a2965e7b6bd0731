/*
 * Turns a data file's bytes into rows numbered from 1 and settles how many rows a save keeps; it
 * also words errors and makes and recognises temporary file names.
 */
#include "datafile/message_file.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

namespace mm {

int decode_message_text(const uint8_t* data, std::size_t size, LineTable& lines) {
  for (int k = 1; k <= kLineCount; ++k) lines[k] = textutil::spaces(kLineWidth);
  if (size < kHeaderBytes) return 0;
  // Bounded by the bytes present too, so an overlong header length cannot read past data.
  const int n = std::min(std::clamp(header_text_length(data), 0, kMaxText), static_cast<int>(size - kHeaderBytes));
  // With 40 columns, i = 44 lands in row 2, column 4.
  for (int i = 0; i < n; ++i) lines[1 + i / kLineWidth].chars[i % kLineWidth] = data[kHeaderBytes + i];
  return n;
}

int keep_lines(LineTable& lines, int kept_lines) {
  if (kept_lines == 0) {
    for (int k = 1; k <= kLineCount; ++k)
      if (textutil::trim_right(lines[k]).len != 0) kept_lines = k;
    if (kept_lines == 0) return 0;
  }
  // Only the last row may be short: the stored length counts 40 for each one before it.
  lines[kept_lines] = textutil::trim_right(lines[kept_lines]);
  return kept_lines;
}

const char* error_text(int error) {
  static_assert(kNotRegularFile == -1 && kOthersLink == -2 && kLinkChanged == -3, "the texts are indexed by -error");
  constexpr const char* kTexts[] = {"Not a regular file", "A symbolic link of another user, not followed",
                                    "The symbolic link changed during the save"};
  // -2 picks kTexts[1].
  return error < 0 && error >= kLinkChanged ? kTexts[-error - 1] : std::strerror(error);
}

std::array<char, 7> random_part() {
  static std::random_device source;
  // The seventh char stays zero and ends the string.
  std::array<char, 7> part{};
  for (int i = 0; i < 6; ++i) part[i] = kNameLetters[source() % (sizeof kNameLetters - 1)];
  return part;
}

bool is_temp_name(const char* name) {
  const std::string_view s(name), prefix(kTempPrefix);
  // The stale-file sweep deletes by this test, so length, prefix and all six letters must match.
  return s.size() == prefix.size() + 6 && s.starts_with(prefix) &&
         s.find_first_not_of(kNameLetters, prefix.size()) == std::string_view::npos;
}

}  // namespace mm
