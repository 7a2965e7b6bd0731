// The data file "vorntal2.dat": signature (40 bytes) and exec_name (38), each zero bytes after its text; text_length
// N (16-bit signed, low byte first); then N bytes of message_text, 40 characters a line but the last, which has no
// trailing blanks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "textutil/textutil.h"

namespace mm {

inline constexpr char kFileName[] = "vorntal2.dat";

// A save's temporary file, on every platform: kTempPrefix and six kNameLetters. Saves remove such files that no
// running save holds, so nobody would pick the prefix by hand.
inline constexpr char kTempPrefix[] = ".vorntal2.dat.saving-";
bool is_temp_name(const char* name);
// The letters and digits of a made-up part of a name; random_part takes six from the system's random source.
inline constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
std::array<char, 7> random_part();

constexpr int kSignatureSize = 40;
constexpr int kExecNameSize = 38;
constexpr int kTextLengthOffset = kSignatureSize + kExecNameSize;
constexpr int kTextLengthSize = 2;
constexpr int kHeaderBytes = kTextLengthOffset + kTextLengthSize;

// The message: 20 lines of 40 characters, the size of the edit window.
constexpr int kLineCount = 20, kLineWidth = 40;
constexpr int kMaxText = kLineCount * kLineWidth;

using Signature = textutil::PString<kSignatureSize>;
using ExecName = textutil::PString<kExecNameSize>;

// Slots 1-20 of the message lines (slot 0 unused).
using LineTable = std::array<textutil::PString<kLineWidth>, kLineCount + 1>;

inline int header_text_length(const uint8_t* header) {
  return static_cast<int16_t>(header[kTextLengthOffset] | (header[kTextLengthOffset + 1] << 8));
}

// Slots 1-20 from a file's bytes, blank where the text ends; returns the characters taken.
int decode_message_text(const uint8_t* data, std::size_t size, LineTable& lines);

// The message as every save stores it: of the first kept_lines slots, the last without its trailing blanks;
// kept_lines 0 keeps up to the last slot with anything but blanks (none when all are). Returns the count kept.
int keep_lines(LineTable& lines, int kept_lines);

// N for the first kept_lines slots: 40 each but the last, its own length.
inline int message_text_length(const LineTable& lines, int kept_lines) {
  return (kept_lines - 1) * kLineWidth + lines[kept_lines].len;
}

// The file's bytes to put(data, count), field by field, then line by line; false at the first put that fails.
template <typename Put>
bool encode_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                         int kept_lines, Put put) {
  uint8_t header[kHeaderBytes] = {};
  std::copy_n(signature.chars.begin(), signature.len, header);
  std::copy_n(exec_name.chars.begin(), exec_name.len, header + kSignatureSize);
  const int n = message_text_length(lines, kept_lines);
  header[kTextLengthOffset] = static_cast<uint8_t>(n & 0xFF);
  header[kTextLengthOffset + 1] = static_cast<uint8_t>((n >> 8) & 0xFF);
  bool ok = put(header, kSignatureSize) && put(header + kSignatureSize, kExecNameSize) &&
            put(header + kTextLengthOffset, kTextLengthSize);
  for (int k = 1; ok && k <= kept_lines; ++k) ok = put(lines[k].chars.data(), lines[k].len);
  return ok;
}

struct LoadResult {
  enum Outcome : uint8_t {
    kLoaded,      // the table holds the text, blank-filled
    kCannotOpen,  // missing, read-only or not a plain file; error says why
    kNoHeader,    // shorter than its 80-byte header
  };
  Outcome outcome = kLoaded;
  int error = 0;
  bool ok() const { return outcome == kLoaded; }
};
// Fills slots 1-20 of lines from the file; on failure lines is unchanged.
LoadResult read_message_file(LineTable& lines);

// Errors of the file code's own, beside the system's error numbers.
constexpr int kNotRegularFile = -1;  // a device, FIFO or socket where a file was meant
constexpr int kOthersLink = -2;      // a symbolic link another user made
constexpr int kLinkChanged = -3;     // the link's chain changed while the save looked at it
// The text of an error number or of one of the above, for an error line.
const char* error_text(int error);

struct WriteResult {
  int error = 0;
  bool in_place = false;  // replaced the old file (its folder's sync may have failed)
  bool ok() const { return error == 0; }
};
// Writes `target` (UTF-8 on Windows) through a temporary file beside it, synced and renamed over it; through a link,
// the file it names, beside that one, the link kept: only a link this user made (kOthersLink) that the system's own
// walk follows to the same file. Only a regular file or none is replaced: a folder is EISDIR, else kNotRegularFile.
WriteResult write_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines, const char* target = kFileName);

#ifdef _WIN32
// A UTF-8 name for the wide-character calls; false for no UTF-8 or no room.
bool widen_path(const char* utf8, wchar_t* out, int cap);
#endif

// The rescue of a message when the terminal is lost: beside the data file, never over it.
inline constexpr char kSaveName[] = "vorntal2.dat.save";

struct RescueResult {
  int error = 0;       // 0, or why the last place could not take it
  char path[4200]{};  // the file that holds the message, when error is 0
  bool ok() const { return error == 0; }
};
// Keeps the message in a new file, never over another or through a link, in the first place that takes it (each
// file whole on disk before the next is tried, one that failed part-way removed):
//   1. kSaveName in the current folder, or the first free kSaveName.1, .2, ...;
//   2. the user's home folder, as kSaveName-<the current folder, '/' as '-'> and the same numbers;
//   3. the shared temporary folder: that name, '.' and six random kNameLetters nobody can take in advance, mode 0600.
// The mode is the data file's (via a link, the regular file's at its end, else 0600), never set-id. On Windows, 1 only.
RescueResult write_rescue_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines);

}  // namespace mm
