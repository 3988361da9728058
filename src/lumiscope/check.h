// `lumiscope check`: reads a slide-show script as vpslides reads it and names each line
// the show would skip, with the reason, on standard error.
#pragma once

namespace lumi::lumiscope {

// Exit code 0 when the show would skip nothing, 1 when it would, 2 for wrong words or a
// script that cannot be read.
int runCheck(int argc, char** argv);

}  // namespace lumi::lumiscope
