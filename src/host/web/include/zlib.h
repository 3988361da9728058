// The web page's stand-in for zlib's file reading. The page carries its console fonts
// already decompressed at build time (no zlib is built for the browser), and the font
// reader's gz calls read plain files unchanged, as zlib's own do.
#pragma once

extern "C" {
struct PlainGzFile;
typedef PlainGzFile* gzFile;
gzFile gzopen(const char* path, const char* mode);
int gzread(gzFile file, void* buf, unsigned len);
int gzclose(gzFile file);
}
