/*
 * Checks the mapping from Windows console key records to PC key codes in two ways. A table pairs
 * hand-filled records with the expected result, written as text so that characters, extended keys
 * and "no key" compare alike. A round trip then turns codes into their glyphs and types those back
 * in. Both go through con::win_key_map, whose return value says whether there was a key and whose
 * second argument receives it.
 */
#include "console/windows/key_map.h"

#include <gtest/gtest.h>

#include <string>

#include "console/pc/cp437.h"

using con::KeyEvent;
using con::WinKey;
namespace ctl = con::winctl;
namespace vk = con::vk;

namespace {

// Plain Ctrl and Alt here are the left-hand keys. Right Ctrl and right Alt have flags of their
// own, which the rows that need them name directly.
constexpr uint32_t kShift = ctl::kShift, kCtrl = ctl::kLeftCtrl, kAlt = ctl::kLeftAlt;
// Windows reports AltGr as right Alt together with left Ctrl, so this mask contains kCtrl too. The
// character decides between the readings: AltGr+q with '@' is 64, while Ctrl+Alt+a with no
// character is the Alt key, 0+30.
constexpr uint32_t kAltGr = ctl::kRightAlt | ctl::kLeftCtrl, kGrey = ctl::kEnhanced;

// Without a key the contents of k are ignored. A nonzero code is printed alone, so the scan code
// beside it goes unchecked; code 0 marks an extended key and brings the scan code in, as in "0+59"
// for F1.
std::string show(bool got, const KeyEvent& k) {
  if (!got) return "(none)";
  return k.code ? std::to_string(k.code) : "0+" + std::to_string(k.scan);
}

struct Case {
  // Shown through SCOPED_TRACE when the row fails, so it should tell the row from its neighbours.
  const char* name;
  // Filled in this order: pressed or released, virtual key, scan code, character, modifier flags.
  WinKey key;
  // In the form show() returns. The number after "0+" is not always the scan code passed in:
  // Alt+Enter keeps 0x1C as 28, but Shift+F1 turns 0x3B (59) into 84.
  const char* want;
};

// Key events as the console hands them over, the fields as Windows (and
// wine's console, where it differs) fill them in.
const Case kCases[] = {
    // Characters, the layout's own and those typed without a key
    {"a", {true, 'A', 0x1E, u'a', 0}, "97"},
    {"Shift+a", {true, 'A', 0x1E, u'A', kShift}, "65"},
    {"space", {true, 0x20, 0x39, u' ', 0}, "32"},
    {"e acute", {true, 0, 0, u'\u00E9', 0}, "130"},
    {"box corner", {true, 0, 0, u'\u2554', 0}, "201"},
    {"no PC glyph", {true, 0, 0, u'\u20AC', 0}, "(none)"},
    {"lone surrogate", {true, 0, 0, 0xD83D, 0}, "(none)"},
    {"dead key", {true, 0xDE, 0x28, 0, 0}, "(none)"},
    // Control keys with a code
    {"Enter", {true, vk::kReturn, 0x1C, u'\r', 0}, "13"},
    {"keypad Enter", {true, vk::kReturn, 0x1C, u'\r', kGrey}, "13"},
    {"Ctrl+Enter", {true, vk::kReturn, 0x1C, u'\n', kCtrl}, "10"},
    {"the console paste's LF record", {true, 0xE4, 0, u'\n', 0}, "10"},
    {"Alt+Enter", {true, vk::kReturn, 0x1C, u'\r', kAlt}, "0+28"},
    {"Backspace", {true, vk::kBack, 0x0E, 8, 0}, "8"},
    {"Ctrl+Backspace", {true, vk::kBack, 0x0E, 127, kCtrl}, "127"},
    {"Alt+Backspace", {true, vk::kBack, 0x0E, 8, kAlt}, "0+14"},
    {"Esc", {true, vk::kEscape, 0x01, 27, 0}, "27"},
    {"Esc without its character (wine)", {true, vk::kEscape, 0x01, 0, 0}, "27"},
    {"Alt+Esc", {true, vk::kEscape, 0x01, 0, kAlt}, "0+1"},
    {"Tab", {true, vk::kTab, 0x0F, 9, 0}, "9"},
    {"Shift+Tab", {true, vk::kTab, 0x0F, 9, kShift}, "0+15"},
    {"Ctrl+Tab", {true, vk::kTab, 0x0F, 0, kCtrl}, "0+148"},
    {"Ctrl+A", {true, 'A', 0x1E, 1, kCtrl}, "1"},
    {"Ctrl+C as a key", {true, 'C', 0x2E, 3, kCtrl}, "3"},
    {"Ctrl+Z", {true, 'Z', 0x2C, 26, kCtrl}, "26"},
    {"Ctrl+[", {true, 0xDB, 0x1A, 27, kCtrl}, "27"},
    {"Ctrl+2", {true, vk::k2, 0x03, 0, kCtrl}, "0+3"},
    {"Ctrl+Shift+2 (wine's NUL)", {true, vk::k2, 0x03, 0, kCtrl | kShift}, "0+3"},
    // Function keys
    {"F1", {true, vk::kF1, 0x3B, 0, 0}, "0+59"},
    {"F5", {true, vk::kF1 + 4, 0x3F, 0, 0}, "0+63"},
    {"F10", {true, vk::kF1 + 9, 0x44, 0, 0}, "0+68"},
    {"Shift+F1", {true, vk::kF1, 0x3B, 0, kShift}, "0+84"},
    {"Ctrl+F10", {true, vk::kF1 + 9, 0x44, 0, kCtrl}, "0+103"},
    {"Alt+F2", {true, vk::kF1 + 1, 0x3C, 0, kAlt}, "0+105"},
    {"F11", {true, vk::kF1 + 10, 0x57, 0, 0}, "0+133"},
    {"F12", {true, vk::kF12, 0x58, 0, 0}, "0+134"},
    {"Shift+F12", {true, vk::kF12, 0x58, 0, kShift}, "0+136"},
    {"Ctrl+F11", {true, vk::kF1 + 10, 0x57, 0, kCtrl}, "0+137"},
    {"Alt+F12", {true, vk::kF12, 0x58, 0, kAlt}, "0+140"},
    // The cursor block, grey keys and keypad
    {"Home", {true, vk::kHome, 0x47, 0, kGrey}, "0+71"},
    {"Up", {true, vk::kUp, 0x48, 0, kGrey}, "0+72"},
    {"Up without the grey mark (wine)", {true, vk::kUp, 0x48, 0, 0}, "0+72"},
    {"PgUp", {true, vk::kPrior, 0x49, 0, kGrey}, "0+73"},
    {"Left", {true, vk::kLeft, 0x4B, 0, kGrey}, "0+75"},
    {"keypad 5", {true, vk::kClear, 0x4C, 0, 0}, "0+76"},
    {"Right", {true, vk::kRight, 0x4D, 0, kGrey}, "0+77"},
    {"End", {true, vk::kEnd, 0x4F, 0, kGrey}, "0+79"},
    {"Down", {true, vk::kDown, 0x50, 0, kGrey}, "0+80"},
    {"PgDn", {true, vk::kNext, 0x51, 0, kGrey}, "0+81"},
    {"Ins", {true, vk::kInsert, 0x52, 0, kGrey}, "0+82"},
    {"Del", {true, vk::kDelete, 0x53, 0, kGrey}, "0+83"},
    {"Shift+Del", {true, vk::kDelete, 0x53, 0, kGrey | kShift}, "0+83"},
    {"keypad Home, NumLock off", {true, vk::kHome, 0x47, 0, 0}, "0+71"},
    {"Ctrl+End", {true, vk::kEnd, 0x4F, 0, kGrey | kCtrl}, "0+117"},
    {"Right Ctrl+End", {true, vk::kEnd, 0x4F, 0, kGrey | ctl::kRightCtrl}, "0+117"},
    {"Ctrl+Left", {true, vk::kLeft, 0x4B, 0, kGrey | kCtrl}, "0+115"},
    {"Ctrl+Home", {true, vk::kHome, 0x47, 0, kGrey | kCtrl}, "0+119"},
    {"Ctrl+PgUp", {true, vk::kPrior, 0x49, 0, kGrey | kCtrl}, "0+132"},
    {"Ctrl+Up", {true, vk::kUp, 0x48, 0, kGrey | kCtrl}, "0+141"},
    {"Ctrl+Del", {true, vk::kDelete, 0x53, 0, kGrey | kCtrl}, "0+147"},
    {"Ctrl+keypad 5", {true, vk::kClear, 0x4C, 0, kCtrl}, "0+143"},
    {"Alt+Home", {true, vk::kHome, 0x47, 0, kGrey | kAlt}, "0+151"},
    {"Alt+Del", {true, vk::kDelete, 0x53, 0, kGrey | kAlt}, "0+163"},
    // Alt with the main block: the key's scan code
    {"Alt+q", {true, 'Q', 0x10, u'q', kAlt}, "0+16"},
    {"Alt+x (wine)", {true, 'X', 0x2D, u'x', kAlt}, "0+45"},
    {"Right Alt+m, no AltGr", {true, 'M', 0x32, 0, ctl::kRightAlt}, "0+50"},
    {"Alt+Shift+a", {true, 'A', 0x1E, u'A', kAlt | kShift}, "0+30"},
    {"Alt+1", {true, '1', 0x02, u'1', kAlt}, "0+120"},
    {"Alt+0", {true, '0', 0x0B, u'0', kAlt}, "0+129"},
    {"Alt+=", {true, 0xBB, 0x0D, u'=', kAlt}, "0+131"},
    {"Alt+[", {true, 0xDB, 0x1A, u'[', kAlt}, "0+26"},
    {"Alt+/", {true, 0xBF, 0x35, u'/', kAlt}, "0+53"},
    {"Alt+\\", {true, 0xDC, 0x2B, u'\\', kAlt}, "0+43"},
    {"Alt with a key of no PC code", {true, 0xE2, 0x56, u'<', kAlt}, "(none)"},
    // AltGr and Ctrl+Alt characters are characters
    {"AltGr+q on a German layout", {true, 'Q', 0x10, u'@', kAltGr}, "64"},
    {"AltGr+7", {true, '7', 0x08, u'{', kAltGr}, "123"},
    {"Ctrl+Alt+2, one more AltGr form", {true, '2', 0x03, u'\u00B2', kCtrl | kAlt}, "253"},
    {"AltGr+e, no PC glyph for the euro", {true, 'E', 0x12, u'\u20AC', kAltGr}, "(none)"},
    {"Ctrl+Alt+a, no character", {true, 'A', 0x1E, 0, kCtrl | kAlt}, "0+30"},
    // Alt+keypad entries: the digits are not keys, the character comes on release
    {"Alt+keypad 1", {true, vk::kNumpad0 + 1, 0x4F, 0, kAlt | 0x20}, "(none)"},
    {"Alt let go after an entry", {false, vk::kMenu, 0x38, u'\u263A', 0}, "1"},
    {"Alt let go with nothing entered", {false, vk::kMenu, 0x38, 0, 0}, "(none)"},
    {"keypad 7, NumLock on", {true, vk::kNumpad0 + 7, 0x47, u'7', 0x20}, "55"},
    // Releases, modifiers alone and keys of the system
    {"a released", {false, 'A', 0x1E, u'a', 0}, "(none)"},
    {"Shift", {true, vk::kShift, 0x2A, 0, kShift}, "(none)"},
    {"Ctrl", {true, vk::kControl, 0x1D, 0, kCtrl}, "(none)"},
    {"Alt", {true, vk::kMenu, 0x38, 0, kAlt}, "(none)"},
    {"CapsLock", {true, vk::kCapital, 0x3A, 0, 0}, "(none)"},
    {"Windows key", {true, vk::kLWin, 0x5B, 0, kGrey}, "(none)"},
    {"Ctrl+Break", {true, vk::kCancel, 0x46, 0, kCtrl | kGrey}, "(none)"},
    {"Alt+Tab", {true, vk::kTab, 0x0F, 9, kAlt}, "(none)"},
};

TEST(WinKeys, MapsConsoleEventsToPcCodes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh for each row, so that a code left by an earlier row cannot pass for this one's.
    KeyEvent k;
    const bool got = con::win_key_map(c.key, k);
    EXPECT_EQ(show(got, k), c.want);
    // Holds for every row, those without a key included: neither Ctrl+C, which is plain code 3
    // here, nor Ctrl+Break may come out marked as a break.
    EXPECT_FALSE(k.brk);
  }
}

// Every code 1-255 typed as its glyph comes back as that code: the way in
// undoes the way out, so anything shown can be typed back.
TEST(WinKeys, EveryGlyphTypesItsOwnCode) {
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would never end. Code 0 is
  // left out, being the mark of an extended key.
  for (int c = 1; c < 256; ++c) {
    // Only the character is set below, so the defaults must count as a press with no modifiers.
    WinKey w;
    // The cast to 16 bits loses nothing, as code page 437's glyphs all lie below U+10000. Code
    // 130, for one, becomes U+00E9 and must come back as 130.
    w.ch = static_cast<char16_t>(con::cp437_to_unicode(static_cast<uint8_t>(c)));
    // The space is not tried here; the "space" row of kCases covers it, with its virtual key and
    // scan code.
    if (c == 32) continue;
    KeyEvent k;
    SCOPED_TRACE(c);
    // Stops the test at the first glyph that gives no key, since k.code would then mean nothing.
    ASSERT_TRUE(con::win_key_map(w, k));
    EXPECT_EQ(k.code, c);
  }
}

}  // namespace
