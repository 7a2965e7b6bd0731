// The message maker: start-up screen, editing loop, line operations,
// message file and save dialogue, over the program-wide variables below.
#pragma once

#include <array>
#include <cstdint>

#include "textutil/pstring.h"

namespace mm {

// Window geometry on the 80x25 screen.
constexpr int kWinLeft = 20, kWinTop = 3, kWinWidth = 40, kWinHeight = 20;
constexpr int kOverflowCol = kWinLeft + kWinWidth;  // screen column 60

// Slots 1-20 of the message lines (slot 0 unused).
using LineTable = std::array<textutil::Str40, kWinHeight + 1>;

struct Globals {
  // Set once by the start-up screen.
  uint16_t screen_base = 0;
  uint16_t saved_attr = 0;
  // The editing position and the end flag of the editing loop. edit_x is
  // 41 between two keys after a character was typed in column 40.
  int16_t edit_x = 0, edit_y = 0;
  bool done = false;
  // The save dialogue's answers and the length of the text written.
  int16_t kept_lines = 0;
  textutil::Str255 signature, exec_name;
  int16_t text_length = 0;
  LineTable lines{};
  bool captured = false;  // the dialogue took the window into `lines`
  bool written = false;   // ... and saved it
};

extern Globals g;

// Character byte of window cell (x, y), x = 41 being the overflow cell.
uint8_t win_char(int x, int y);
void set_win_char(int x, int y, uint8_t c);

uint16_t choose_screen_base(uint16_t screen_mode);
void draw_editor_screen();

void bump();
void editing_loop();

void delete_char();
void insert_blank();
void clear_to_end();
void center_line();
void delete_line();
void insert_line();

// The data file, always in the current directory.
inline constexpr char kFileName[] = "vorntal2.dat";
constexpr int kHeaderBytes = 80;
constexpr int kMaxText = kWinWidth * kWinHeight;

void load_message();

// Result of writing the data file: 0, or the system's error number.
struct WriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
};
// Writes to `target`, the data file unless told otherwise, through a
// temporary file beside it that is synced and renamed over it.
WriteResult write_message_file(const textutil::Str255& signature, const textutil::Str255& exec_name,
                               const LineTable& lines, int kept_lines, const char* target = kFileName);

// Where the message goes when the terminal is lost (or SIGTERM comes) while
// it is edited or in the dialogue, beside the data file and never over it.
inline constexpr char kSaveName[] = "vorntal2.dat.save";

// Writes the message as it stands to kSaveName in the data file's layout:
// the window rows (or those the dialogue took off the screen) up to the
// last that is not blank, that one trimmed, and the answers given so far.
// Nothing when the message is blank or the dialogue has saved it already.
void save_on_hangup();

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
