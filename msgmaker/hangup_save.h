// What the editor keeps when the terminal goes away.
#pragma once

#include "datafile/message_file.h"

namespace mm {

// Keeps the first kept lines and the answers given in a rescue file
// (write_rescue_file's places), and notes where for the exit line. For a
// hang-up, and for an F10 save that could not write the data file.
void keep_in_rescue(const LineTable& lines, int kept);

// Writes the message as it stands to kSaveName in the data file's layout:
// the window rows (or those the dialogue took off the screen) up to the
// last that is not blank, that one trimmed, and the answers given so far.
// Nothing when the message is blank or the dialogue has saved it already.
// Run when the terminal goes away or SIGTERM comes.
void save_on_hangup();

}  // namespace mm
