// Runs a fuzz target over files, without the fuzzing engine: each argument is a file or
// a directory whose files are all taken, in name order (a missing one has none). Built with every compiler, so
// the normal and sanitizer test builds replay the seeds and the regression files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    // Absolute, since a target may change the working directory.
    const fs::path p = fs::absolute(argv[i]);
    if (fs::is_directory(p)) {
      std::vector<fs::path> inDir;
      for (const auto& e : fs::directory_iterator(p)) {
        if (e.is_regular_file()) inDir.push_back(e.path());
      }
      std::sort(inDir.begin(), inDir.end());
      files.insert(files.end(), inDir.begin(), inDir.end());
    } else if (fs::is_regular_file(p)) {
      files.push_back(p);
    } else {
      // A target without regression files has no folder for them.
      std::fprintf(stderr, "%s: none\n", argv[i]);
    }
  }
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", f.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
