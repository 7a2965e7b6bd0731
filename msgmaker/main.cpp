/*
 * Opens the console, draws the screen, runs the editing loop, then exits with the save dialogue's
 * result; a console that cannot open is reported and ends with status 1.
 */
#include <cstdio>

#include "console/pc/backend.h"
#include "msgmaker/editor.h"

int main() {
  const con::BackendOpened opened = con::backend_open();
  if (opened.failure) {
    char line[160];
    std::snprintf(line, sizeof line, "msgmaker: %s\n", opened.failure);
    con::backend_report(line);
    return 1;
  }
  con::set_hangup_save(mm::save_on_hangup);
  con::console_init(opened.rows > con::kRows ? con::kColourMode + con::kMoreRowsMode : con::kColourMode,
                    con::kPlainAttr);
  mm::draw_editor_screen();
  mm::editing_loop();
  con::console_exit(mm::save_dialogue());
}
