// Screenshots of the live front ends: the adapter's picture at its native resolution,
// written into the current directory under the first free numbered name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/png_display.h"

namespace lumi::host {

// "<program>-0001.png", "<program>-0002.png", ...: the first name not taken yet.
inline std::filesystem::path nextScreenshotPath(const std::string& program) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", n);
    std::filesystem::path path = (program.empty() ? std::string("screen") : program) + name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || n >= 9999) return path;
  }
}

}  // namespace lumi::host
