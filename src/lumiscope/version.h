// What `lumiscope --version` prints; the manual pages carry the same product version.
#pragma once

// LUMI_PRODUCT_VERSION comes from the build (the project's version).

namespace lumi::lumiscope {

inline constexpr const char* kLumiscopeVersion = "lumiscope (Lumiscope " LUMI_PRODUCT_VERSION ")";

}  // namespace lumi::lumiscope
