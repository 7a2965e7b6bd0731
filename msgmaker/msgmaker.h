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

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
