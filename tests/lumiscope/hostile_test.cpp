// lumiscope view and compare against hostile files, each made here by its recipe: every
// one is shown, or named and skipped, under a 256 MB address-space limit and within a
// hard timeout; no file beside the named one is opened (inotify watches its directory);
// nothing is left in TMPDIR. Then the rules they rest on: a name is the file of that
// name, --max-pixels, and which formats are read.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "command_run.h"
#include "lumiscope/pictures.h"

namespace lumi::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAddressSpaceKb = "262144";  // 256 MB

}  // namespace

// Present when AddressSanitizer is linked in, as in the sanitizer build, whose programs
// are built alike.
extern "C" [[gnu::weak]] void __asan_init();

namespace {

// AddressSanitizer reserves its shadow memory as address space, so no limit can apply to
// the programs of the sanitizer build: there the runs are checked for faults instead.
std::string addressSpaceLimit() {
  return &__asan_init != nullptr ? "" : "ulimit -v " + std::string(kAddressSpaceKb) + " && ";
}
constexpr auto kHardLimit = std::chrono::seconds(120);  // a hang, not a slow run

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A PDF of `pages` pages, each `side` points square, with a correct cross-reference table.
std::string pdf(int pages, int side) {
  std::string s = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(s.size());
    s += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(side) + " " + std::to_string(side) + "] >>");
  }
  const size_t xref = s.size();
  s += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    s += entry;
  }
  s += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
       std::to_string(xref) + "\n%%EOF\n";
  return s;
}

// A PNG claiming width x height grey pixels: its header, the first row, the end.
void pngClaiming(const fs::path& path, uint32_t width, uint32_t height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_user_limits(png, width, height);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  const std::vector<Bytef> row(width + 1, 0);
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(row.size())));
  uLongf size = static_cast<uLongf>(packed.size());
  ASSERT_EQ(compress(packed.data(), &size, row.data(), static_cast<uLong>(row.size())), Z_OK);
  auto pngChunk = [](const std::string& tag, const std::string& data) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>(data.size() >> (8 * i) & 0xFF);
    const std::string body = tag + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    s += body;
    for (int i = 3; i >= 0; --i) s += static_cast<char>(crc >> (8 * i) & 0xFF);
    return s;
  };
  std::ofstream(path, std::ios::binary | std::ios::app)
      << pngChunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size)) << pngChunk("IEND", "");
}

// A run-length TGA of side x side grey pixels in 128-pixel packets: 2 bytes a packet.
void tgaBomb(const fs::path& path, int side) {
  std::string s(18, '\0');
  s[2] = 11;  // grey, run-length
  s[12] = static_cast<char>(side & 0xFF);
  s[13] = static_cast<char>(side >> 8);
  s[14] = static_cast<char>(side & 0xFF);
  s[15] = static_cast<char>(side >> 8);
  s[16] = 8;
  s[17] = 0x20;  // top row first
  const size_t packets = static_cast<size_t>(side) * side / 128;
  for (size_t i = 0; i < packets; ++i) s += "\xFF\x80";
  writeBytes(path, s);
}

// An animated GIF of `frames` 16x16 frames, red and blue in turn, written by giflib.
void animatedGif(const fs::path& path, int frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 16, 16, 1, 0, map);
  std::vector<GifPixelType> row(16);
  for (int f = 0; f < frames; ++f) {
    GraphicsControlBlock gcb{};
    gcb.DelayTime = 1;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 0, 0, 16, 16, false, nullptr);
    std::fill(row.begin(), row.end(), static_cast<GifPixelType>(f % 2));
    for (int y = 0; y < 16; ++y) EGifPutLine(gif, row.data(), 16);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
}

void put24(std::string& s, uint32_t v) {
  for (int i = 0; i < 3; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put24(s, v);
  s += static_cast<char>(v >> 24);
}
std::string chunk(const std::string& tag, const std::string& data) {
  std::string s = tag;
  put32(s, static_cast<uint32_t>(data.size()));
  s += data;
  if (data.size() % 2) s += '\0';
  return s;
}

// An animated WebP of `frames` frames, each the lossless 16x16 picture ImageMagick writes
// (convert -size 16x16 xc:red -define webp:lossless=true one.webp: its VP8L chunk).
void animatedWebp(const fs::path& dir, const fs::path& path, int frames) {
  ASSERT_EQ(runCommand("convert -size 16x16 xc:red -define webp:lossless=true " + quote((dir / "one.webp").string())).code,
            0);
  const std::string one = readFile(dir / "one.webp");
  fs::remove(dir / "one.webp");
  ASSERT_EQ(one.compare(12, 4, "VP8L"), 0);
  const std::string frame = one.substr(12);  // the VP8L chunk, padded
  std::string vp8x(1, '\x02');                // animation
  vp8x += std::string(3, '\0');
  put24(vp8x, 15);
  put24(vp8x, 15);
  std::string anim;
  put32(anim, 0);
  anim += std::string(2, '\0');  // loop for ever
  std::string body = "WEBP" + chunk("VP8X", vp8x) + chunk("ANIM", anim);
  for (int f = 0; f < frames; ++f) {
    std::string anmf;
    put24(anmf, 0);
    put24(anmf, 0);
    put24(anmf, 15);
    put24(anmf, 15);
    put24(anmf, 10);  // ms
    anmf += '\0';
    body += chunk("ANMF", anmf + frame);
  }
  std::string riff = "RIFF";
  put32(riff, static_cast<uint32_t>(body.size()));
  writeBytes(path, riff + body);
}

// What a run did with the picture.
enum class Outcome { Shown, Skipped };

struct HostileCase {
  const char* name;      // the file's name in its directory
  Outcome outcome;
  const char* reason;    // part of the reason it is skipped
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Makes the case's file in `dir`, beside `secret`, a picture no run may open. Returns the
// path to name on the command line.
fs::path makeHostile(const std::string& name, const fs::path& dir, const fs::path& secret) {
  const fs::path p = dir / name;
  if (name == "href.svg") {
    // A comment fills the first kilobyte, where libvips' own SVG loader looks for <svg.
    writeBytes(p, "<?xml version=\"1.0\"?>\n<!--" + std::string(1100, 'x') +
                      "-->\n<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"64\" height=\"48\"><image xlink:href=\"" + secret.string() +
                      "\" width=\"64\" height=\"48\"/></svg>\n");
  } else if (name == "bomb.svg") {
    writeBytes(p, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000000\" height=\"1000000\">"
                  "<rect width=\"9\" height=\"9\"/></svg>\n");
  } else if (name == "bomb.pdf") {
    writeBytes(p, pdf(1, 1000000));
  } else if (name == "pages.pdf") {
    writeBytes(p, pdf(5000, 200));
  } else if (name == "huge.png") {
    pngClaiming(p, 100000, 100000);
  } else if (name == "bomb.tga") {
    tgaBomb(p, 16384);
  } else if (name == "fifo") {
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
  } else if (name == "zero") {
    return "/dev/zero";
  } else if (name == "cut.jpg") {
    EXPECT_EQ(runCommand("convert -size 640x480 gradient:'#e08020'-'#2040e0' " + quote((dir / "whole.jpg").string())).code, 0);
    const std::string whole = readFile(dir / "whole.jpg");
    fs::remove(dir / "whole.jpg");
    writeBytes(p, whole.substr(0, whole.size() / 2));
  } else if (name == "frames.gif") {
    animatedGif(p, 3000);
  } else if (name == "frames.webp") {
    animatedWebp(dir, p, 3000);
  } else if (name == "loop") {
    fs::create_symlink(dir / "loop2", p);
    fs::create_symlink(p, dir / "loop2");
  } else if (name == "locked.png") {
    fs::copy_file(secret, p);
    fs::permissions(p, fs::perms::none);
  }
  return p;
}

// The names of the files in `dir` opened or read since the watch began.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& dir) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::set<std::string> names() {
    std::set<std::string> seen;
    alignas(inotify_event) char buf[8192];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0) seen.insert(e->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return seen;
  }

 private:
  int fd_ = -1;
};

// As root the file modes bind nobody: the run leaves the capabilities that override them.
std::string asPlainUser() {
  if (::geteuid() != 0) return "";
  static const bool dropped =
      runCommand("setpriv --bounding-set=-dac_override,-dac_read_search true 2>/dev/null").code == 0;
  return dropped ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
}

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, IsShownOrNamedAndSkippedWithinBoundsAndNothingElseIsRead) {
  const HostileCase& c = GetParam();
  const fs::path root = fs::temp_directory_path() / ("lumi-hostile-" + std::to_string(::getpid()) + "-" + c.name);
  fs::remove_all(root);
  const fs::path dir = root / "pictures", tmp = root / "tmp", out = root / "out";
  for (const fs::path& d : {dir, tmp, out}) fs::create_directories(d);
  const fs::path secret = dir / "secret.png";
  ASSERT_EQ(runCommand("convert -size 64x48 xc:'#ff0000' " + quote(secret.string())).code, 0);
  const fs::path picture = makeHostile(c.name, dir, secret);
  if (std::string(c.name) == "locked.png" && asPlainUser().empty() && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root without setpriv: every file is readable";
  }

  const std::string lumiscope = quote((kApps / "lumiscope").string());
  const std::string prefix = addressSpaceLimit() + "TMPDIR=" + quote(tmp.string()) +
                             " exec " + asPlainUser() + lumiscope;
  const std::string runs[] = {
      prefix + " view --display=png:" + quote((out / "view").string()) + " --once --delay=1 " +
          quote(picture.string()) + " 2>&1",
      prefix + " compare --machines=vga -o " + quote((out / "sheet.png").string()) + " " + quote(picture.string()) +
          " 2>&1",
  };
  for (const std::string& line : runs) {
    OpenWatch watch(dir);
    ASSERT_TRUE(watch.ok());
    const CommandRun r = runCommand(line, kHardLimit);
    ASSERT_NE(r.code, -1) << "hung or killed: " << line << "\n" << r.output;
    if (c.outcome == Outcome::Shown) {
      EXPECT_EQ(r.code, 0) << line << "\n" << r.output;
      EXPECT_EQ(r.output.find("skipped"), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.code, 2) << line << "\n" << r.output;
      EXPECT_NE(r.output.find(picture.string() + ": "), std::string::npos) << "not named:\n" << r.output;
      EXPECT_NE(r.output.find(c.reason), std::string::npos) << "not for its reason:\n" << r.output;
    }
    for (const std::string& name : watch.names()) {
      EXPECT_EQ(name, picture.filename().string()) << name << " was read: " << line;
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in TMPDIR: " << (left.empty() ? "" : left[0]) << " after " << line;
  }
  if (c.outcome == Outcome::Shown) {
    EXPECT_TRUE(fs::exists(out / "sheet.png"));
  }
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
}

constexpr const char* kNotRead = "not a picture of a kind lumiscope reads";

INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    ::testing::Values(HostileCase{"href.svg", Outcome::Skipped, kNotRead},
                      HostileCase{"bomb.svg", Outcome::Skipped, kNotRead},
                      HostileCase{"bomb.pdf", Outcome::Skipped, kNotRead},
                      HostileCase{"pages.pdf", Outcome::Skipped, kNotRead},
                      HostileCase{"huge.png", Outcome::Skipped, "100000x100000 is more than the 268435456 pixels"},
                      HostileCase{"bomb.tga", Outcome::Skipped, "16384x16384 is more than the 33554432 pixels"},
                      HostileCase{"fifo", Outcome::Skipped, "not a regular file"},
                      HostileCase{"zero", Outcome::Skipped, "not a regular file"},
                      HostileCase{"cut.jpg", Outcome::Shown, ""},
                      HostileCase{"frames.gif", Outcome::Shown, ""},
                      HostileCase{"frames.webp", Outcome::Shown, ""},
                      HostileCase{"loop", Outcome::Skipped, "cannot be opened"},
                      HostileCase{"locked.png", Outcome::Skipped, "cannot be opened"}),
    [](const ::testing::TestParamInfo<HostileCase>& p) {
      std::string n = p.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// The colour in the middle of the picture view showed (its graphics snapshot).
uint32_t shownColour(const fs::path& png) {
  uint32_t colour = 0xFFFFFFFF;
  for (const auto& e : fs::directory_iterator(png)) {
    if (e.path().extension() != ".png" || fs::exists(fs::path(e.path()).replace_extension(".txt"))) continue;
    const Picture p = readPng(e.path());
    if (p.width > 0) colour = p.at(p.width / 2, p.height / 2);
  }
  return colour;
}

// libvips takes what follows a name in brackets as load options when it is handed the
// name: red.png[0] would be red.png.
TEST(PictureNames, AreTheFilesOfThoseNames) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-picture-names-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(runCommand("convert -size 64x48 xc:'#ff0000' " + quote((dir / "red.png").string())).code, 0);
  ASSERT_EQ(runCommand("convert -size 64x48 xc:'#0000ff' " + quote((dir / "blue.png").string())).code, 0);
  fs::rename(dir / "blue.png", dir / "red.png[0]");
  const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " view --display=png:" +
                                  quote((dir / "png").string()) + " --once --delay=1 " +
                                  quote((dir / "red.png[0]").string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(shownColour(dir / "png"), 0x0000FFu);
  fs::remove_all(dir);
}

// libvips' HEIF reader is a module of its own, opened only when a picture needs it.
TEST(PictureKinds, HeifIsReadThroughItsModuleOpenedWhenNeeded) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-heif-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (runCommand("convert -size 64x48 xc:'#ff0000' " + quote((dir / "red.heic").string())).code != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "ImageMagick writes no HEIF here";
  }
  const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " view --display=png:" +
                                  quote((dir / "png").string()) + " --once --delay=1 " +
                                  quote((dir / "red.heic").string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  const uint32_t c = shownColour(dir / "png");
  EXPECT_GE(c >> 16 & 255, 0xF0u) << std::hex << c;
  EXPECT_LE(c >> 8 & 255, 0x10u) << std::hex << c;
  EXPECT_LE(c & 255, 0x10u) << std::hex << c;
  fs::remove_all(dir);
}

struct LimitCase {
  const char* picture;  // 64x48: 3072 pixels
  const char* limit;
  bool shown;
  const char* reason;
};

// The limit is the option's; pictures decoded whole in memory get an eighth of it.
TEST(MaxPixels, RefusesPicturesLargerThanTheLimitBeforeDecodingThem) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-max-pixels-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"grey.png", "grey.bmp"}) {
    ASSERT_EQ(runCommand("convert -size 64x48 xc:'#808080' -type TrueColor " + quote((dir / name).string())).code, 0);
  }
  const LimitCase cases[] = {
      {"grey.png", "3072", true, ""},
      {"grey.png", "3071", false, "64x48 is more than the 3071 pixels allowed (--max-pixels)"},
      {"grey.bmp", "24576", true, ""},
      {"grey.bmp", "24575", false, "64x48 is more than the 3071 pixels allowed (--max-pixels)"},
      {"grey.png", "0", false, "bad --max-pixels 0"},
  };
  for (const LimitCase& c : cases) {
    const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " view --display=none --once --delay=0 "
                                    "--max-pixels=" + c.limit + " " + quote((dir / c.picture).string()) + " 2>&1");
    EXPECT_EQ(r.code, c.shown ? 0 : 2) << c.picture << " " << c.limit << ": " << r.output;
    if (!c.shown) {
      EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.picture << " " << c.limit << ": " << r.output;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumi::testing
