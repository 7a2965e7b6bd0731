#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "msgmaker/msgmaker.h"

int main() {
  const int rows = con::backend_open();
  con::set_hangup_save(mm::save_on_hangup);
  con::console_init(rows > con::kRows ? con::kColourMode + con::kMoreRowsMode : con::kColourMode, con::kPlainAttr);
  mm::draw_editor_screen();
  mm::editing_loop();
  con::console_exit(mm::save_dialogue());
}
