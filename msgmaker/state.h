// The program-wide variables of the message maker, grouped by the phase that
// sets them. The console's own (screen_mode, break_check, eof_check,
// snow_check, direct_output, text_attr) are in con::State.
#pragma once

#include <cstdint>

#include "datafile/message_file.h"

namespace mm {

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
  Signature signature;
  ExecName exec_name;
  int16_t text_length = 0;
  LineTable lines{};
  bool captured = false;  // the dialogue took the window into `lines`
  bool written = false;   // ... and saved it
};

extern Globals g;

}  // namespace mm
