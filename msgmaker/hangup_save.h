// What the editor keeps when the terminal goes away.
#pragma once

namespace mm {

// Writes the message as it stands to kSaveName in the data file's layout:
// the window rows (or those the dialogue took off the screen) up to the
// last that is not blank, that one trimmed, and the answers given so far.
// Nothing when the message is blank or the dialogue has saved it already.
// Run when the terminal goes away or SIGTERM comes.
void save_on_hangup();

}  // namespace mm
