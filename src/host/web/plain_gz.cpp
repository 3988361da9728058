// Plain-file reading behind zlib's names: see include/zlib.h.
#include <zlib.h>

#include <cstdio>

// Passes gz calls to stdio, returning bytes undecoded through a heap handle that gzopen makes and
// gzclose frees.
struct PlainGzFile {
  std::FILE* file;
};

extern "C" {

gzFile gzopen(const char* path, const char* mode) {
  std::FILE* f = std::fopen(path, mode);
  return f ? new PlainGzFile{f} : nullptr;
}

int gzread(gzFile file, void* buf, unsigned len) {
  // Fewer bytes than len without an error means the file ended.
  const size_t n = std::fread(buf, 1, len, file->file);
  return std::ferror(file->file) ? -1 : static_cast<int>(n);
}

int gzclose(gzFile file) {
  const int rc = std::fclose(file->file);
  delete file;
  return rc;
}

}
