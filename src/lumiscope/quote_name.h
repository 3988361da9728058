// lumiscope's commands print names through host's one escaper.
#pragma once

#include "host/quote_name.h"

namespace lumi::lumiscope {

using host::quoteName;

}  // namespace lumi::lumiscope
