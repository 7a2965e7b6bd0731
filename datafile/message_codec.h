// The data file's bytes, apart from the system calls that move them: the
// header decoded into a text length, the text into the LineTable, and the
// fields and lines encoded in the pieces a save writes. The Unix and the
// Windows file code both go through here, so the layout is told once.
#pragma once

#include <cstdint>

#include "datafile/message_file.h"

namespace mm {

// N, the text length the header gives: 16-bit signed, low byte first.
int header_text_length(const uint8_t (&header)[kHeaderBytes]);

// Slots 1-20 at full width, all blanks: what a loaded text is read over.
void blank_lines(LineTable& lines);

// Reads the message text after the header into slots 1-20, as
// get(buffer, count) hands it out (short at the end of the file). Text
// past the 20 slots is left unread.
template <typename Get>
void decode_message_text(const uint8_t (&header)[kHeaderBytes], LineTable& lines, Get get) {
  blank_lines(lines);
  int n = header_text_length(header);
  for (int k = 1; n > 0 && k <= kLineCount; ++k, n -= kLineWidth)
    get(lines[k].chars.data(), n < kLineWidth ? n : kLineWidth);
}

// A text field of the file: its characters, then zero bytes to its width.
template <std::size_t Width>
struct EncodedField {
  uint8_t bytes[Width] = {};
  explicit EncodedField(const textutil::PString<Width>& s) {
    for (int i = 0; i < s.len; ++i) bytes[i] = s.chars[i];
  }
};

// The message as a save stores it: of the first kept_lines slots, the last
// without its trailing blanks. kept_lines 0 keeps the slots up to the last
// that holds anything but blanks (none, when all are blank). Returns the
// count kept. The dialogue, the rescue and msgtool's import all store
// through here.
int keep_lines(LineTable& lines, int kept_lines);

// N, the characters of the first kept_lines slots: each but the last counts
// 40, the last its own length.
int message_text_length(const LineTable& lines, int kept_lines);

// Hands the file's bytes to put(data, count) in the pieces a save writes:
// each field, the text length, then each of the first kept_lines lines.
// Stops at the first put that fails; true when all were put.
template <typename Put>
bool encode_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                         int kept_lines, Put put) {
  const EncodedField<kSignatureSize> sig(signature);
  const EncodedField<kExecNameSize> exec(exec_name);
  const int n = message_text_length(lines, kept_lines);
  // N low byte first.
  const uint8_t length[kTextLengthSize] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
  bool ok = put(sig.bytes, kSignatureSize);
  ok = ok && put(exec.bytes, kExecNameSize);
  ok = ok && put(length, kTextLengthSize);
  for (int k = 1; ok && k <= kept_lines; ++k) ok = put(lines[k].chars.data(), lines[k].len);
  return ok;
}

}  // namespace mm
