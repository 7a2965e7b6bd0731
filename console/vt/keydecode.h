// Turns the bytes a terminal sends into PC keys, and its answers, mouse reports and bracketed pastes into events of
// their own. Pure: time reaches it only through decoder_timeout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/pc/backend.h"

namespace con {

// A character that did not decode (a broken or cut UTF-8 sequence).
inline constexpr char32_t kBrokenChar = 0xFFFD;
// At most this many characters of a paste come out of one byte.
inline constexpr int kPasteOutMax = 8;

// The text of a bracketed paste, up to ESC [ 201 ~, read byte by byte so it may arrive in any pieces.
struct PasteDecoder {
  bool utf8 = true;       // false: each byte is a Latin-1 character
  uint8_t held[6];        // the start of what may be the closing ESC [ 2 0 1 ~
  std::size_t held_len = 0;
  uint8_t chr[4];         // a UTF-8 character being read
  int chr_len = 0;
};

// Feeds one byte, the characters completed into out; ended once the closing sequence is complete.
int paste_feed(PasteDecoder& p, uint8_t b, char32_t out[kPasteOutMax], bool& ended);

// Ends a paste without its closing sequence: what is held comes out, a cut character as kBrokenChar.
int paste_flush(PasteDecoder& p, char32_t out[kPasteOutMax]);
inline bool paste_pending(const PasteDecoder& p) { return p.held_len > 0 || p.chr_len > 0; }

// How long the rest of an escape sequence may lag before a lone ESC is the ESC key (a UTF-8 character's: no limit).
inline constexpr int kEscWaitMs = 50;
// The same for an answer due or begun: on a slow link an answer may come in pieces.
inline constexpr int kAnswerWaitMs = 1000;
// The same for a mouse report (ESC [ < or ESC [ M); one cut short even so is dropped whole, never typed.
inline constexpr int kSequenceWaitMs = 500;
// A paste not closed within this ends there, so a terminal that never closes it cannot keep later keys inside it.
inline constexpr int kPasteWaitMs = 3000;
// A string the terminal sends (ESC and ] P _ ^ or X, up to ESC \ or, for OSC, BEL) is never keys: it is dropped up to
// its terminator, or CAN or SUB, which cancel it. Its next byte may lag this long; past that it is dropped as is.
inline constexpr int kStringWaitMs = 2000;
// Strings nested inside a string (ESC ] inside an OSC) that are counted, each closed by its own terminator.
inline constexpr int kStringNestMax = 8;

// The most bytes of one unfinished form the decoder holds.
inline constexpr int kDecoderHold = 64;
// The most events one byte or one timeout completes: the keys of a form given up, or a paste's characters and its end.
inline constexpr int kDecoderMaxEvents = kDecoderHold;
static_assert(kDecoderMaxEvents >= kPasteOutMax + 1);

// What the decoder makes of a complete form: input for the PC console, or a terminal's answer, which is never input.
struct VtEvent {
  enum Kind : uint8_t {
    kInput,
    kCursorReport,      // CSI row ; col R, to a CSI 6 n
    kKeyboardFlags,     // CSI ? flags u, to kitty's keyboard query
    kDeviceAttributes,  // CSI ? class ; ... c, to the primary device attributes request
  };
  Kind kind = kInput;
  InputEvent input{};
  int row = 0, col = 0;  // kCursorReport
  int flags = 0;         // kKeyboardFlags; kDeviceAttributes: the class, its first number
  bool operator==(const VtEvent&) const = default;
};

struct KeyDecoder {
  uint8_t buf[kDecoderHold];
  std::size_t len = 0;
  bool utf8 = true;  // false: bytes 128-255 are Latin-1 characters
  // kitty's keyboard protocol is on: ESC and Alt+key come as forms of their own. Off, Alt+key is ESC then the key,
  // and ESC [ P is st's Del rather than kitty's F1.
  bool kitty = false;
  // CSI 1 ; 2 R is Shift+F3 too, so CSI n ; m R is a cursor report only while one is due.
  int reports_due = 0;
  int attributes_due = 0;  // CSI ? ... c is always an answer, due or not
  uint8_t x10[3];  // an old-style mouse report, ESC [ M and three bytes of any value
  int x10_need = 0;
  // Inside a string begun by ESC and string_kind (0 outside one); those it is inside go on string_outer.
  uint8_t string_kind = 0;
  bool string_esc = false;  // its last byte was ESC: '\' ends it
  uint8_t string_outer[kStringNestMax];
  int string_depth = 0;
  // The last byte was a CR and no wait has run out since: an LF now ends the same line (a paste without brackets).
  bool after_cr = false;
  bool in_paste = false;
  PasteDecoder paste;
};

// Feeds one byte; returns the number of events completed into out (at most two keys).
int decoder_feed(KeyDecoder& d, uint8_t byte, VtEvent out[kDecoderMaxEvents]);

// No byte came within decoder_wait_ms: a lone ESC is key 27, an unfinished sequence ESC and its bytes as keys; a
// mouse report, an answer or a string cut short is dropped, and a paste ends with what it holds.
int decoder_timeout(KeyDecoder& d, VtEvent out[kDecoderMaxEvents]);

// The same two for a reader that wants keys only.
int decoder_feed_keys(KeyDecoder& d, uint8_t byte, KeyEvent out[2]);
int decoder_timeout_keys(KeyDecoder& d, KeyEvent out[kDecoderHold]);

// How long to wait for the next byte before decoder_timeout; -1 for no limit.
int decoder_wait_ms(const KeyDecoder& d);

// True while bytes of an unfinished form are held, or a paste or a string is open.
inline bool decoder_pending(const KeyDecoder& d) {
  return d.len > 0 || d.x10_need > 0 || d.in_paste || d.string_kind != 0;
}

// The Linux console sends End for Ctrl+End too: for End only, asks shift_state() (the console's modifier bits, -1
// when unknown) and makes it Ctrl+End with Ctrl held.
KeyEvent console_refine_key(KeyEvent k, int (*shift_state)());

}  // namespace con
