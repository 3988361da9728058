#include "lumiscope/check.h"
namespace lumi::lumiscope {
int runCheck(int, char**) { return 2; }
}
