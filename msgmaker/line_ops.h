// The editing keys that change a row or the rows of the window, at the
// editing position.
#pragma once

namespace mm {

void delete_char();
void insert_blank();
void clear_to_end();
void center_line();
void delete_line();
void insert_line();

}  // namespace mm
