// Turns the bytes a terminal sends into PC key codes, and its answers to
// questions (cursor reports, keyboard flags, device attributes), mouse
// reports and bracketed pastes into events of their own. Pure: time reaches
// it only through decoder_timeout, so every form is table-tested without a
// tty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/pc/backend.h"

namespace con {

// The text of a bracketed paste, between ESC [ 200 ~ and ESC [ 201 ~, as
// characters, fed one byte at a time, so a paste may arrive in any pieces
// (paste_decode.cpp).

// A character that did not decode (a broken or cut UTF-8 sequence).
inline constexpr char32_t kBrokenChar = 0xFFFD;

// At most this many characters come out of one byte.
inline constexpr int kPasteOutMax = 8;

struct PasteDecoder {
  bool utf8 = true;       // false: each byte is a Latin-1 character
  uint8_t held[6];        // the start of what may be the closing ESC [ 2 0 1 ~
  std::size_t held_len = 0;
  uint8_t chr[4];         // a UTF-8 character being read
  int chr_len = 0;        // its bytes read so far
};

// Feeds one byte. Characters completed go to out (at most kPasteOutMax);
// ended becomes true once the closing sequence is complete, and the
// decoder is then ready for the next paste.
int paste_feed(PasteDecoder& p, uint8_t b, char32_t out[kPasteOutMax], bool& ended);

// The paste ends without its closing sequence: what is held comes out, a
// cut character as kBrokenChar. The decoder is then ready for a new paste.
int paste_flush(PasteDecoder& p, char32_t out[kPasteOutMax]);

inline bool paste_pending(const PasteDecoder& p) { return p.held_len > 0 || p.chr_len > 0; }

// How long the rest of an escape sequence may lag behind its first byte;
// after that decoder_timeout is called, and a lone ESC is the ESC key. A
// UTF-8 character's rest is waited for as long as it takes.
inline constexpr int kEscWaitMs = 50;

// The same for the rest of a cursor report or device attributes answer
// while one is due: on a slow link an answer may come in pieces.
inline constexpr int kAnswerWaitMs = 1000;

// The most bytes of one unfinished form the decoder holds; a timeout gives
// at most this many keys.
inline constexpr int kDecoderHold = 64;

// Once an SGR mouse report (ESC [ <) or the bytes of an old-style one
// (after ESC [ M) have begun, the rest may lag this long; one cut short
// even so is dropped whole, never typed.
inline constexpr int kSequenceWaitMs = 500;

// A paste whose closing ESC [ 201 ~ does not come within this of its last
// byte ends there, so a terminal that never closes it cannot keep every
// later key inside the paste.
inline constexpr int kPasteWaitMs = 3000;

// A string the terminal sends (OSC, DCS, APC, PM or SOS: ESC and ] P _ ^
// or X, up to ESC \ or, for OSC, BEL) is never keys, however long: all
// of it is dropped up to its terminator, or CAN or SUB, which cancel it.
// Once one has begun, its next byte may lag this long; past that it is
// over, and dropped as it stands.
inline constexpr int kStringWaitMs = 2000;

// Strings opened inside a string (ESC ] inside an OSC) that are counted,
// each closed by its own terminator; those nested deeper are its text.
inline constexpr int kStringNestMax = 8;

// The most events one byte or one timeout completes: the keys of a form
// given up, or a paste's characters and its end.
inline constexpr int kDecoderMaxEvents = kDecoderHold;
static_assert(kDecoderMaxEvents >= kPasteOutMax + 1);

// What the decoder makes of a complete form: input for the PC console (a
// key, a left button press, a bracketed paste as its start, its characters
// and its end), or a terminal's answer to a question, which stays with the
// terminal's side and is never input.
struct VtEvent {
  enum Kind : uint8_t {
    kInput,
    kCursorReport,      // CSI row ; col R, to a CSI 6 n
    kKeyboardFlags,     // CSI ? flags u, to kitty's keyboard query
    kDeviceAttributes,  // CSI ? class ; ... c, to the primary device attributes request
  };
  Kind kind = kInput;
  InputEvent input;      // kInput
  int row = 0, col = 0;  // kCursorReport
  int flags = 0;         // kKeyboardFlags; kDeviceAttributes: the class, its first number
  bool operator==(const VtEvent&) const = default;
};

struct KeyDecoder {
  uint8_t buf[kDecoderHold];
  std::size_t len = 0;
  bool utf8 = true;  // false: bytes 128-255 are Latin-1 characters
  // kitty's keyboard protocol is on: ESC and Alt+key come as forms of their
  // own. Off (the legacy encoding), Alt+key is read as ESC then the key,
  // and ESC [ P is st's Del rather than kitty's F1.
  bool kitty = false;
  // Cursor reports asked for and not yet come. A report has the shape of a
  // modified F3 (CSI 1 ; 2 R is Shift+F3 too), so CSI n ; m R is read as a
  // report only while one is due; each one read counts this down.
  int reports_due = 0;
  // Device attributes answers asked for and not yet come. CSI ? ... c is
  // always an answer, so it is taken whatever this says; each one read
  // counts it down to 0. An answer begun (ESC [ and ? > or =, which no key
  // starts with) waits kAnswerWaitMs for its rest, due or not, and one cut
  // short is dropped, never typed.
  int attributes_due = 0;
  // An old-style mouse report, ESC [ M and three bytes of any value.
  uint8_t x10[3];
  int x10_need = 0;
  // Inside a string from the terminal, begun by ESC and string_kind: its
  // bytes are dropped up to its terminator. An ESC in it that does not
  // begin ST is dropped with it; ESC and an introducer opens a string
  // inside it, whose kind goes on string_outer.
  uint8_t string_kind = 0;  // 0 outside one
  bool string_esc = false;  // its last byte was ESC: '\' ends it
  uint8_t string_outer[kStringNestMax];
  int string_depth = 0;  // strings that enclose this one
  // The last byte was a CR, and no wait has run out since: an LF now is
  // the rest of the same line end (a paste without bracketed paste).
  bool after_cr = false;
  // Inside a bracketed paste: bytes are text until ESC [ 201 ~.
  bool in_paste = false;
  PasteDecoder paste;
};

// Feeds one byte. Returns the number of events completed into out (at most
// kDecoderMaxEvents; at most two keys).
int decoder_feed(KeyDecoder& d, uint8_t byte, VtEvent out[kDecoderMaxEvents]);

// No further byte came within decoder_wait_ms: a lone ESC becomes key 27,
// an unfinished sequence ESC followed by its bytes as keys; a mouse report
// or an answer cut short is dropped, and a paste ends with what it holds.
// An unterminated string is dropped too. Returns the number of events (at
// most kDecoderMaxEvents).
int decoder_timeout(KeyDecoder& d, VtEvent out[kDecoderMaxEvents]);

// The same two for a reader that wants keys only: the events but keys
// dropped. decoder_feed_keys gives at most two keys, decoder_timeout_keys
// at most kDecoderHold.
int decoder_feed_keys(KeyDecoder& d, uint8_t byte, KeyEvent out[2]);
int decoder_timeout_keys(KeyDecoder& d, KeyEvent out[kDecoderHold]);

// How long to wait for the next byte before decoder_timeout: -1 for no
// limit (nothing held, or part of a UTF-8 character), else kEscWaitMs (also
// right after a CR, for an LF of the same line end), kAnswerWaitMs for what
// begins like an answer, kSequenceWaitMs inside a mouse report,
// kStringWaitMs inside a string, kPasteWaitMs inside a paste.
int decoder_wait_ms(const KeyDecoder& d);

// True while bytes of an unfinished form are held, or a paste or a string
// is open.
inline bool decoder_pending(const KeyDecoder& d) {
  return d.len > 0 || d.x10_need > 0 || d.in_paste || d.string_kind != 0;
}

// The Linux console sends the same bytes for Ctrl+End as for End. Given a
// decoded key, asks shift_state() (the console's modifier bits, -1 when
// unknown) only for End, and turns End with Ctrl held into Ctrl+End.
KeyEvent console_refine_key(KeyEvent k, int (*shift_state)());

}  // namespace con
