#include "datafile/message_codec.h"

#include "textutil/textutil.h"

namespace mm {

int header_text_length(const uint8_t (&header)[kHeaderBytes]) {
  return static_cast<int16_t>(header[kTextLengthOffset] | (header[kTextLengthOffset + 1] << 8));
}

void blank_lines(LineTable& lines) {
  for (int k = 1; k <= kLineCount; ++k) {
    lines[k].len = kLineWidth;
    lines[k].chars.fill(textutil::kBlank);
  }
}

int message_text_length(const LineTable& lines, int kept_lines) {
  return (kept_lines - 1) * kLineWidth + lines[kept_lines].len;
}

}  // namespace mm
