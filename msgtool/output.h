// Standard output of msgtool: UTF-8 text, and the window's colours around
// the message rows when it goes to a terminal. On a Windows console the
// text is written as the console's own UTF-16 and the colours are set as
// console attributes; to a pipe or a file the bytes go as they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace msgtool {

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
