#include "msgtool/msgtool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace msgtool {

namespace {

constexpr uint8_t kSub = 0x1A;
constexpr std::string_view kSignatureLabel = "Signature: ", kProgramLabel = "Program: ", kLinesLabel = "Lines: ";
constexpr int kNoteLines = 3;
// Offsets in the record.
constexpr std::size_t kTitle = 7, kAuthor = 42, kGroup = 62, kDate = 82, kFileSize = 90, kDataType = 94,
                      kFileType = 95, kTInfo1 = 96, kTInfo2 = 98, kComments = 104;

int word(const uint8_t* p) { return p[0] | p[1] << 8; }

void field(uint8_t* out, std::size_t size, std::string_view text) {
  std::memset(out, ' ', size);
  std::memcpy(out, text.data(), std::min(text.size(), size));
}

// `value` little-endian in `bytes` bytes.
void put_le(uint8_t* out, std::size_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A comment line, written into zeros: a field never holds a zero byte, so its trailing blanks stay.
void comment_line(uint8_t* line, std::string_view label, std::string_view text) {
  label.copy(reinterpret_cast<char*>(line), kCommentLine);
  text.copy(reinterpret_cast<char*>(line) + label.size(), kCommentLine - label.size());
}

// A comment's text after `label`, without the zeros that fill the line.
bool comment_field(const uint8_t* line, std::string_view label, textutil::Str255& out) {
  std::string_view text(reinterpret_cast<const char*>(line), kCommentLine);
  if (!text.starts_with(label)) return false;
  text.remove_prefix(label.size());
  out.assign(text.substr(0, text.find_last_not_of('\0') + 1));
  return true;
}

}  // namespace

void sauce_read(const uint8_t* data, std::size_t n, Sauce& s) {
  s = Sauce{};
  std::size_t end = n;
  if (n >= kSauceSize && std::memcmp(data + n - kSauceSize, "SAUCE00", 7) == 0) {
    const uint8_t* r = data + n - kSauceSize;
    s = {.present = true, .data_type = r[kDataType], .file_type = r[kFileType], .width = word(r + kTInfo1),
         .height = word(r + kTInfo2)};
    end = n - kSauceSize;
    // The COMNT block, when its lines are where the record says.
    const std::size_t lines = r[kComments];
    const std::size_t block = 5 + lines * kCommentLine;
    if (lines > 0 && end >= block && std::memcmp(data + end - block, "COMNT", 5) == 0) {
      s.comments = static_cast<int>(std::min<std::size_t>(lines, kMaxComments));
      std::memcpy(s.comment, data + end - block + 5, s.comments * kCommentLine);
      end -= block;
    }
  }
  // What follows a SUB is no picture, with or without a record.
  const void* sub = std::memchr(data, kSub, end);
  s.picture_size = sub != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(sub) - data) : end;
}

const char* sauce_not_art(const Sauce& s) {
  // Data types 2 to 8, by number.
  static constexpr const char* kNotArt[] = {
      "SAUCE names a bitmap, not ANSI art",      "SAUCE names a vector drawing, not ANSI art",
      "SAUCE names sound, not ANSI art",         "SAUCE names binary text, not ANSI art",
      "SAUCE names XBin, not ANSI art",          "SAUCE names an archive, not ANSI art",
      "SAUCE names a program, not ANSI art",
  };
  if (!s.present || s.data_type == 0) return nullptr;
  // ASCII, ANSi, ANSiMation: other character types (RIP, PCBoard, Avatar, HTML, source, TundraDraw) are formats apart.
  if (s.data_type == 1)
    return s.file_type <= 2 ? nullptr : "SAUCE names a character format other than ASCII or ANSI art";
  if (s.data_type <= 8) return kNotArt[s.data_type - 2];
  return "SAUCE names a data type other than ANSI art";
}

void sauce_read_note(const Sauce& s, SauceNote& note) {
  textutil::Str255 lines;
  for (int i = 0; i < s.comments; ++i) {
    note.has_signature = note.has_signature || comment_field(s.comment[i], kSignatureLabel, note.signature);
    note.has_program = note.has_program || comment_field(s.comment[i], kProgramLabel, note.program);
    if (comment_field(s.comment[i], kLinesLabel, lines)) {
      char digits[4] = {};
      lines.view().copy(digits, 3);
      const int n = std::atoi(digits);
      if (n >= 1 && n <= kCanvasRows) note.lines = n;
    }
  }
}

void sauce_write(std::size_t size, const SauceNote& note) {
  uint8_t out[6 + kNoteLines * kCommentLine + kSauceSize] = {kSub, 'C', 'O', 'M', 'N', 'T'};
  uint8_t* line = out + 6;
  comment_line(line, kSignatureLabel, note.signature.view());
  comment_line(line + kCommentLine, kProgramLabel, note.program.view());
  char rows[4];
  const int rows_len = std::snprintf(rows, sizeof rows, "%d", note.lines);
  comment_line(line + 2 * kCommentLine, kLinesLabel, {rows, static_cast<std::size_t>(rows_len)});
  uint8_t* r = line + kNoteLines * kCommentLine;
  std::memcpy(r, "SAUCE00", 7);
  field(r + kTitle, 35, note.signature.view());
  field(r + kAuthor, 20, note.program.view());
  field(r + kGroup, 20, "VORNtal2");
  // No date: the same message gives the same file.
  std::memset(r + kDate, ' ', 8);
  put_le(r + kFileSize, size, 4);
  r[kDataType] = 1;  // character
  r[kFileType] = 1;  // ANSi
  put_le(r + kTInfo1, kCanvasCols, 2);
  put_le(r + kTInfo2, kCanvasRows, 2);
  r[kComments] = kNoteLines;
  out_text({reinterpret_cast<const char*>(out), sizeof out});
}

}  // namespace msgtool
