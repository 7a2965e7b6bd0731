// The data file "vorntal2.dat" in the current directory, and the table of
// message lines carried between it and the screen.
//
//   offset  size  field
//        0    40  signature, zero bytes after its text
//       40    38  exec_name, zero bytes after its text
//       78     2  text_length N, 16-bit signed, low byte first
//       80     N  message_text: the lines one after another, 40 characters
//                 each but the last, which has no trailing blanks
#pragma once

#include <array>
#include <cstdint>

#include "textutil/textutil.h"

namespace mm {

inline constexpr char kFileName[] = "vorntal2.dat";

// The temporary file of a save, the same on every platform: kTempPrefix and
// six letters or digits. The prefix is one nobody would pick for a file of
// their own by hand, as saves remove such files when no running save holds
// them.
inline constexpr char kTempPrefix[] = ".vorntal2.dat.saving-";
bool is_temp_name(const char* name);

constexpr int kSignatureSize = 40;
constexpr int kExecNameSize = 38;
constexpr int kTextLengthOffset = kSignatureSize + kExecNameSize;
constexpr int kTextLengthSize = 2;
constexpr int kHeaderBytes = kTextLengthOffset + kTextLengthSize;

// The message: 20 lines of 40 characters, the size of the edit window.
constexpr int kLineCount = 20, kLineWidth = 40;

// The fields hold at most their width; storing a longer text keeps its start.
using Signature = textutil::PString<kSignatureSize>;
using ExecName = textutil::PString<kExecNameSize>;

// Slots 1-20 of the message lines (slot 0 unused).
using LineTable = std::array<textutil::PString<kLineWidth>, kLineCount + 1>;

// ---- message_codec.cpp: the bytes, apart from the system calls that move
// them. The Unix and the Windows file code both go through here, so the
// layout is told once.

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

// ---- The file on disk (message_file.cpp, message_file_win.cpp).

// Result of reading the data file into the LineTable.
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

// Result of writing the data file: 0, or the error number.
struct WriteResult {
  int error = 0;
  bool in_place = false;  // the new file has replaced the old (its folder's sync may have failed)
  bool ok() const { return error == 0; }
};
// Writes to `target`, the data file unless told otherwise, through a
// temporary file beside it that is synced and renamed over it. When target
// is a symbolic link, the file the link names is replaced that way, in its
// own folder, and the link stays. A link is followed only when the user
// running the program made it (kOthersLink otherwise), and the system's own
// walk of the chain must reach the same file. Only a regular file (or
// none) is replaced: a folder is EISDIR, anything else kNotRegularFile.
// On Windows target is UTF-8.
WriteResult write_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines, const char* target = kFileName);

#ifdef _WIN32
// A UTF-8 name as the system's wide-character calls take it; false when it
// is no UTF-8 or does not fit in cap.
bool widen_path(const char* utf8, wchar_t* out, int cap);
#endif

// Where the message goes when the terminal is lost while it is edited or
// in the dialogue: beside the data file, never over it.
inline constexpr char kSaveName[] = "vorntal2.dat.save";

// Where a rescue went.
struct RescueResult {
  int error = 0;       // 0, or why the last place could not take it
  char path[4200]{};  // the file that holds the message, when error is 0
  bool ok() const { return error == 0; }
};
// Keeps the message in a file of its own that did not exist before, never
// over another and never through a link, in the first place that takes it:
//   1. kSaveName in the current folder, or the first free kSaveName.1,
//      kSaveName.2, ... there;
//   2. the user's home folder, as kSaveName-<the current folder, '/'
//      written as '-'> and the same numbers;
//   3. the system's temporary folder, shared with other users: the same
//      name with '.' and six random letters or digits that nobody can take
//      in advance, mode 0600.
// The mode is the data file's; through a link, that of the regular file at
// its end, 0600 when that cannot be read; never a set-id bit.
// Each file is complete on disk before the next place is tried; one that
// failed part-way is removed.
// On Windows only the first place, numbers included.
RescueResult write_rescue_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines);

}  // namespace mm
