// `lumiscope compare`: one PNG sheet with a picture as each adapter shows it.
#pragma once

namespace lumi::lumiscope {

int runCompare(int argc, char** argv);

}  // namespace lumi::lumiscope
