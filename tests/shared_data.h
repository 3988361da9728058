// Test data kept beside the repository rather than in it (../shared/testdata: the GIF
// conformance suite, MacPaint samples). A clone without it skips the tests that read it
// and says what is missing; where LUMI_REQUIRE_SHARED_DATA is set (CI) they fail instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumi::testing {

// True when `path` is there. Otherwise the running test is marked skipped (or failed,
// where the data is required) and the caller returns.
inline bool haveSharedData(const std::filesystem::path& path) {
  if (std::filesystem::exists(path)) return true;
  const std::string message = "test data missing: " + path.lexically_normal().string() +
                              " (../shared/ beside the clone)";
  const char* required = std::getenv("LUMI_REQUIRE_SHARED_DATA");
  if (required && *required) {
    ADD_FAILURE() << message;
  } else {
    [&] { GTEST_SKIP() << message; }();
  }
  return false;
}

}  // namespace lumi::testing
