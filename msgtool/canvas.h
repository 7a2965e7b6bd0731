// The message rows an input draws, and where an input went wrong. The rows
// are the window's: 20 of 40 cells, blank where nothing was drawn. Outside
// them only blanks may fall; they are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafile/message_file.h"

namespace msgtool {

constexpr int kCanvasRows = mm::kLineCount, kCanvasCols = mm::kLineWidth;

// Line and column from 1, and why.
struct InputError {
  int line = 0, column = 0;
  char reason[200] = {};
};
void set_error(InputError& err, int line, int column, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The 40x20 part of a picture that becomes the message: the picture's cell
// (left, top) at the window's top left. Without `crop` the picture must
// fit; with it, what lies outside the part is dropped.
struct Canvas {
  uint8_t cells[kCanvasRows][kCanvasCols];
  int left = 1, top = 1;
  bool crop = false;
  int width = 0, height = 0;     // the last column and row holding other than a blank
  int out_row = 0, out_col = 0;  // the first such cell outside the part; 0: none
};
// Sets the part; the picture starts empty.
void canvas_start(Canvas& c, int left, int top, bool crop);
// All blank again (the picture's whole screen cleared).
void canvas_clear(Canvas& c);
// Code `code` at the picture's (row, col).
void canvas_put(Canvas& c, int row, int col, uint8_t code);
// Whether the picture fits the part (with the picture's size in err if not).
bool canvas_fits(const Canvas& c, InputError& err);

// The stand-ins export writes for the two codes whose glyphs look blank
// without being the blank; import maps them back.
constexpr char32_t kNulStandIn = 0x2400;  // SYMBOL FOR NULL, for code 0
constexpr char32_t kFFStandIn = 0x2423;   // OPEN BOX, for code 255
// The code of a character: a PC glyph or a stand-in; -1 for none.
int code_of(char32_t u);
// What export writes for code c.
char32_t export_char(uint8_t c);

enum class InputKind { kUtf8, kCp437, kAnsi };
// How ANSI art's characters are written: UTF-8 when the picture is UTF-8
// holding characters beyond ASCII, else PC bytes; or as told.
enum class ArtEncoding { kGuess, kCp437, kUtf8 };
// The picture of a text into the canvas's part: lines end at LF (a CR
// before it is dropped). Errors name the line and column.
bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err,
               ArtEncoding art = ArtEncoding::kGuess);

struct Sauce;
// The picture of an ANSI art file: see ansi_art.cpp. The SAUCE record read
// goes to sauce.
bool read_ansi_art(const uint8_t* data, std::size_t n, ArtEncoding enc, Canvas& c, InputError& err, Sauce& sauce);

// A field typed on the command line (UTF-8) as codes: at most `max`
// characters, each a glyph; err.line is 1.
bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err);

}  // namespace msgtool
