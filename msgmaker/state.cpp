#include "msgmaker/state.h"

namespace mm {

Globals g;

}  // namespace mm
