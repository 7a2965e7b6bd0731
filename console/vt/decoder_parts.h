// What the decoder's files share; not for its readers, who see keydecode.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/pc/keycodes.h"
#include "console/vt/keydecode.h"

namespace con {

inline constexpr uint8_t kEsc = kCodeEsc;
inline constexpr uint8_t kCan = 0x18;  // CAN and SUB cancel a sequence or a string under way
inline constexpr uint8_t kSub = 0x1A;
// Marks a sequence too long to hold: no parameter byte is DEL, so what is kept of it never parses as a key, and it is
// dropped whole at its end.
inline constexpr uint8_t kOverflow = 0x7F;

// A private marker leading a CSI body: a reply, never a key.
inline bool is_marker(uint8_t b) { return b == '?' || b == '>' || b == '=' || b == '<'; }

// The parameters of a CSI or SS3 body: an optional private marker, then up to two numbers. Sub-parameters after ':'
// (kitty's alternate keys and event type) are skipped but for the modifier field's event type (3: a release).
struct Params {
  uint8_t marker = 0;
  int p[2] = {0, 0};
  int fields = 0;  // fields separated by ';'
  int event = 0;
  bool subs = false;
  bool long_number = false;  // past four digits
};

// False when the body holds anything but the marker, digits, ';' and ':'.
bool parse_params(const uint8_t* p, std::size_t n, Params& out);

// key_sequences.cpp: the keys of complete forms.
using MaybeKey = std::optional<KeyEvent>;
MaybeKey unicode_key(char32_t u);  // through the PC glyphs: none when it has none
// The Linux console's F1-F5, ESC [ [ A..E.
MaybeKey linux_console_key(uint8_t final);
// ESC [ body final and ESC O body final, complete: 0-2 keys into out.
int csi_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]);
int ss3_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]);

// decoder_answers.cpp: a mouse report, SGR (mode 1006) or X10: whether it is a left button press, and at which cell.
struct MouseReport {
  bool left_press = false;  // any Shift, Alt, Ctrl
  int col = 0, row = 0;     // from 1
};

inline VtEvent input_event(InputEvent::Kind kind, char32_t ch = 0) {
  return {.input = {.kind = kind, .key = {}, .ch = ch}};
}

inline VtEvent click_event(const MouseReport& r) {
  return {.input = {.kind = InputEvent::kClick, .key = {}, .row = r.row, .col = r.col}};
}

// ESC [ < b ; x ; y M for a press, m for a release, from the bytes after the '<': false unless three numbers.
bool sgr_mouse_report(const uint8_t* params, std::size_t n, uint8_t final, MouseReport& out);

// ESC [ M b x y: three bytes, each 32 more than its value; a button of 3 is a release.
MouseReport x10_mouse_report(uint8_t b, uint8_t x, uint8_t y);

// A complete ESC [ body final: an event but no key (into ev), nothing (a mouse report but a left press), or keys.
enum class CsiEvent : uint8_t { kNone, kEvent, kDropped };
CsiEvent csi_event(KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, VtEvent& ev);

}  // namespace con
