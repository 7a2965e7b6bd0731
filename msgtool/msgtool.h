// msgtool's parts: the jobs, the readers of text and ANSI art into the
// message's rows, the SAUCE record, what show and export write and standard
// output. Each part names the file that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/check.h"
#include "datafile/message_file.h"

namespace msgtool {

// ---- text_import.cpp, ansi_art.cpp: the message rows an input draws, and
// where an input went wrong. The rows are the window's: 20 of 40 cells, blank
// where nothing was drawn. Outside them only blanks may fall; they are
// dropped.

constexpr int kCanvasRows = mm::kLineCount, kCanvasCols = mm::kLineWidth;

// Line and column from 1, and why.
struct InputError {
  int line = 0, column = 0;
  char reason[200] = {};
};
[[gnu::format(printf, 4, 5)]] void set_error(InputError& err, int line, int column, const char* fmt, ...);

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

// ---- sauce.cpp: the SAUCE record ANSI art files end with: 128 bytes found
// from the end, after an optional SUB and an optional COMNT block of 64-byte
// lines. Neither is ever part of the picture.

constexpr std::size_t kSauceSize = 128, kCommentLine = 64;
constexpr int kMaxComments = 8;

struct Sauce {
  bool present = false;
  std::size_t picture_size = 0;  // the bytes before the SUB, COMNT and record
  uint8_t data_type = 0, file_type = 0;
  int width = 0, height = 0;  // TInfo1, TInfo2
  int comments = 0;           // comment lines read
  uint8_t comment[kMaxComments][kCommentLine];
};
// Reads the record and comments at the end of data; without a record,
// the picture is all the bytes up to the first SUB.
void sauce_read(const uint8_t* data, std::size_t n, Sauce& s);
// Why SAUCE's data and file type are not character art, or nullptr.
const char* sauce_not_art(const Sauce& s);

// A SUB, the comment lines and a record for `size` bytes of ANSi art
// `width` x `height`, the title, author and group from the PC bytes given,
// written to out (kSauceWriteMax bytes at least); returns the count.
constexpr std::size_t kSauceWriteMax = 1 + 5 + kMaxComments * kCommentLine + kSauceSize;
std::size_t sauce_write(std::size_t size, int width, int height, std::string_view title, std::string_view author,
                        std::string_view group, const uint8_t (*comment)[kCommentLine], int comments, uint8_t* out);

// The stand-ins export writes for the two codes whose glyphs look blank
// without being the blank; import maps them back.
constexpr char32_t kNulStandIn = 0x2400;  // SYMBOL FOR NULL, for code 0
constexpr char32_t kFFStandIn = 0x2423;   // OPEN BOX, for code 255
// The code of the UTF-8 character at p (a PC glyph or a stand-in) and its
// length in bytes; 0 with err set at (line, col) for bytes not UTF-8 or a
// character of no PC glyph
// (`cp437_hint`: the message says --cp437 reads PC bytes).
int glyph_code(const uint8_t* p, std::size_t n, int line, int col, bool cp437_hint, uint8_t& code, InputError& err);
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

// The picture of an ANSI art file: see ansi_art.cpp. The SAUCE record read
// goes to sauce.
bool read_ansi_art(const uint8_t* data, std::size_t n, ArtEncoding enc, Canvas& c, InputError& err, Sauce& sauce);

// A field typed on the command line (UTF-8) as codes: at most `max`
// characters, each a glyph; err.line is 1.
bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err);

// ---- commands.cpp: the jobs of msgtool, each returning the program's
// exit status.

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

struct ImportOptions {
  const char* signature = nullptr;
  const char* program = nullptr;
  int lines = 0;  // 0: up to the last row that is not blank
  const char* output = mm::kFileName;
  bool ansi = false;  // --ansi; else a name ending in .ans is ANSI art
  ArtEncoding encoding = ArtEncoding::kGuess;  // --cp437, --utf8
  bool crop = false;  // --crop or --at: a 40x20 part of a larger picture
  int left = 1, top = 1;
};

int show_command(const char* file, bool plain);
int export_command(const char* file, bool ansi);
// show --plain for git's text conversion: what a file holds, a line
// saying why it is not a whole message, and status 0 all the same.
int textconv_command(const char* file);
int import_command(const char* text, const ImportOptions& opt);
int check_command(int count, char* const* files);

// "msgtool: NAME: reason" on standard error; "-" is named standard input.
void report(const char* name, const char* reason);
// "msgtool: " and the text of fmt with arg on standard error, pointing to
// --help; returns kExitUsage.
int usage_error(const char* fmt, const char* arg);

// ---- render.cpp: what show and export write to standard output.

// The window's colours: light red (12) on blue (1), as the editor draws it.
constexpr int kWindowAttr = 1 << 4 | 12;

// The fields, N and the row count on two lines, then the 20 window rows
// between a ruler and bars, each code as its glyph (with `ascii`, as the
// editor's ASCII look-alike), the rows in the window's colours: 23 lines,
// so that a prompt still fits an 80x24 terminal.
void render_show(const mm::Contents& c, bool ascii);

// The rows the text reaches, one line each, without trailing blanks, each
// code as its glyph or its stand-in (code 0 and 255).
void render_export(const mm::Contents& c);

// The message as ANSI art: the 20 rows of 40 cells as PC bytes in the
// window's colours, CR LF after each, then a SAUCE record of 40 columns
// with the signature as title and the program as author, and comments
// holding both whole and the row count, which import reads back.
void render_export_ansi(const mm::Contents& c);
inline constexpr const char* kSignatureLabel = "Signature: ";
inline constexpr const char* kProgramLabel = "Program: ";
inline constexpr const char* kLinesLabel = "Lines: ";

// ---- output.cpp, output_win.cpp: standard output of msgtool: UTF-8 text,
// and the window's colours around the message rows when it goes to a
// terminal. On a Windows console the text is written as the console's own
// UTF-16 and the colours are set as console attributes; to a pipe or a file
// the bytes go as they are.

// Whether standard output is a terminal (on Windows: a console).
bool out_is_terminal();
// Whether the user's locale writes UTF-8 (on Windows: always, the console
// taking UTF-16).
bool out_locale_utf8();
// Sets standard output up for bytes (binary mode on Windows); with
// `colours`, out_colour changes the colours, else it does nothing.
void out_open(bool colours);
void out_text(std::string_view utf8);
// Attribute `attr` (PC colours) from here on; -1: the colours as they were.
void out_colour(int attr);
// Writes what is pending; 0 or the error number of a failed write.
int out_close();

}  // namespace msgtool
