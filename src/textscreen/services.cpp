// Unit start order: see services.h.
#include "textscreen/services.h"

namespace lumi::textscreen {

void StartTextServices(TextServices& ts) {
  InitKeyboard(ts);
  InitDateTime(ts);
  InitDirectories(ts);
  InitScreen(ts);
  InitStatus(ts);
}

}  // namespace lumi::textscreen
