#include "lumiscope/compare.h"
namespace lumi::lumiscope {
int runCompare(int, char**) { return 2; }
}
