// msgtool's parts, each under the name of the file that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/check.h"
#include "datafile/message_file.h"

namespace msgtool {

// ---- text_import.cpp: the message rows an input draws, and where it went wrong.
constexpr int kCanvasRows = mm::kLineCount, kCanvasCols = mm::kLineWidth;

// Line and column from 1, and why.
struct InputError {
  int line = 0, column = 0;
  char reason[200] = {};
};

// The 40x20 part of a picture that becomes the message: the picture's cell (left, top) at the window's top left.
// Without `crop` the picture must fit; with it, what lies outside the part is dropped.
struct Canvas {
  uint8_t cells[kCanvasRows][kCanvasCols] = {};
  int left = 1, top = 1;
  bool crop = false;
  int width = 0, height = 0;     // the last column and row holding other than a blank
  int out_row = 0, out_col = 0;  // the first such cell outside the part; 0: none
};

// ---- sauce.cpp: the SAUCE record ANSI art files end with: 128 bytes from the end, after an optional SUB and an
// optional COMNT block of 64-byte lines. Neither is ever part of the picture.
constexpr std::size_t kSauceSize = 128, kCommentLine = 64;
constexpr int kMaxComments = 8;

struct Sauce {
  bool present = false;
  std::size_t picture_size = 0;  // the bytes before the SUB, COMNT and record
  uint8_t data_type = 0, file_type = 0;
  int width = 0, height = 0;  // TInfo1, TInfo2
  int comments = 0;
  uint8_t comment[kMaxComments][kCommentLine] = {};
};
// Reads the record and comments at the end of data, and where the picture ends.
void sauce_read(const uint8_t* data, std::size_t n, Sauce& s);
// Why SAUCE's data and file type are not character art, or nullptr.
const char* sauce_not_art(const Sauce& s);

// The fields and the row count export --ansi keeps in SAUCE's comments.
struct SauceNote {
  bool has_signature = false, has_program = false;
  textutil::Str255 signature{}, program{};
  int lines = 0;
};
// Fills in from SAUCE's comments the fields note has not, and the row count.
void sauce_read_note(const Sauce& s, SauceNote& note);
// Writes a SUB, the note as comments and a record for `size` bytes of 40x20 ANSi art, the fields as title and author.
void sauce_write(std::size_t size, const SauceNote& note);

// A code as export writes it: its glyph, or a stand-in for 0 and 255, whose glyphs look like the blank.
char32_t export_char(uint8_t c);

enum class InputKind { kUtf8, kCp437, kAnsi };
// kGuess: UTF-8 when the picture is UTF-8 holding characters beyond ASCII, else PC bytes.
enum class ArtEncoding { kGuess, kCp437, kUtf8 };
// The picture of a text: lines end at LF (a CR before it is dropped).
bool read_text(InputKind kind, const uint8_t* data, std::size_t n, Canvas& c, InputError& err);
// The picture of ANSI art, drawn on a screen of SAUCE's width (else 80), the colours dropped, up to the first SUB;
// the SAUCE record read goes to sauce. Sequences that would need a screen's history are refused by name.
bool read_ansi_art(const uint8_t* data, std::size_t n, ArtEncoding enc, Canvas& c, InputError& err, Sauce& sauce);
// A field typed on the command line (UTF-8) as codes: at most `max` glyphs.
bool field_codes(const char* text, std::size_t max, textutil::Str255& out, InputError& err);

// ---- commands.cpp: the jobs of msgtool, each returning the exit status.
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
// show --plain for git's diff, with a line saying why a file is not a whole message, and status 0 all the same.
int textconv_command(const char* file);
int import_command(const char* text, const ImportOptions& opt);
int check_command(int count, char* const* files);
// "msgtool: " and the text of fmt on standard error, pointing to --help; returns kExitUsage.
[[gnu::format(printf, 1, 2)]] int usage_error(const char* fmt, ...);

// ---- render.cpp: what show and export write to standard output.
// The fields, N and the row count, then the 20 window rows between a ruler and bars in the window's colours, each
// code as its glyph (with `ascii`, its ASCII look-alike): 23 lines, so that a prompt still fits 80x24.
void render_show(const mm::Contents& c, bool ascii);
// The rows the text reaches, without trailing blanks, codes 0 and 255 as stand-ins.
void render_export(const mm::Contents& c);
// The 20 rows as ANSI art in the window's colours, then SAUCE, its comments keeping the fields whole and the row count.
void render_export_ansi(const mm::Contents& c);

// ---- output.cpp, output_win.cpp: UTF-8 text to standard output; a Windows console is written UTF-16 instead.
// Sets standard output up, out_colour working only with `colours` on a terminal (on Windows: a console); returns
// whether it is a terminal whose locale does not write UTF-8 (on Windows never), which show gives ASCII.
bool out_open(bool colours);
void out_text(std::string_view utf8);
// Attribute `attr` (PC colours) from here on; -1: the colours as they were.
void out_colour(int attr);
// Writes what is pending; 0 or the error number of a failed write.
int out_close();

}  // namespace msgtool
