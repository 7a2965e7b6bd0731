// The message rows an input draws, and where an input went wrong. The rows
// are the window's: 20 of 40 cells, blank where nothing was drawn. Outside
// them only blanks may fall; they are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "msgmaker/message_file.h"

namespace msgtool {

constexpr int kCanvasRows = mm::kLineCount, kCanvasCols = mm::kLineWidth;

// Line and column from 1, and why.
struct InputError {
  int line = 0, column = 0;
  char reason[112] = {};
};
void set_error(InputError& err, int line, int column, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

struct Canvas {
  uint8_t cells[kCanvasRows][kCanvasCols];
};
void canvas_clear(Canvas& c);
// Code `code` at (row, col); false when a code other than a blank falls
// outside the window.
bool canvas_put(Canvas& c, int row, int col, uint8_t code, InputError& err);
// The last row holding a code other than a blank; 0 when all are blank.
int canvas_last_row(const Canvas& c);

// The stand-ins export writes for the two codes whose glyphs look blank
// without being the blank; import maps them back.
constexpr char32_t kNulStandIn = 0x2400;  // SYMBOL FOR NULL, for code 0
constexpr char32_t kFFStandIn = 0x2423;   // OPEN BOX, for code 255
// The code of a character: a PC glyph or a stand-in; -1 for none.
int code_of(char32_t u);
// What export writes for code c.
char32_t export_char(uint8_t c);

// One character of UTF-8 from p (n bytes left): its length, or 0 when the
// bytes are not UTF-8 (overlong forms and surrogates included).
int utf8_next(const uint8_t* p, std::size_t n, char32_t& u);

enum class InputKind { kUtf8, kCp437, kAnsi };
// The rows of a text: lines end at LF (a CR before it is dropped).
bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err);
// The rows of an ANSI art file: see ansi_art.cpp.
bool read_ansi_art(const uint8_t* data, std::size_t n, Canvas& c, InputError& err);

// A field typed on the command line (UTF-8) as codes: at most `max`
// characters, each a glyph; err.line is 1.
bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err);

}  // namespace msgtool
