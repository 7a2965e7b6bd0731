// The message maker: start-up screen, editing loop, line operations,
// message file and save dialogue, over the program-wide variables of state.h.
#pragma once

#include <cstdint>

#include "msgmaker/message_file.h"
#include "msgmaker/screen_layout.h"
#include "msgmaker/state.h"

namespace mm {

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

// Writes the message as it stands to kSaveName in the data file's layout:
// the window rows (or those the dialogue took off the screen) up to the
// last that is not blank, that one trimmed, and the answers given so far.
// Nothing when the message is blank or the dialogue has saved it already.
// Run when the terminal goes away or SIGTERM comes.
void save_on_hangup();

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
