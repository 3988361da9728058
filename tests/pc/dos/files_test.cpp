// DOS file handles: what a program does through them is what ends up on disk.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/dos_fixture.h"

namespace lumi::pc {
namespace {

class FilesTest : public DosTest {
 protected:
  std::string readAll(uint16_t h) {
    std::string out;
    uint8_t buf[7];  // small, so reads come back short at the end
    for (;;) {
      const DosResult<uint32_t> r = dos_->read(h, buf, sizeof buf);
      EXPECT_TRUE(r.ok());
      if (!r.ok() || r.value == 0) return out;
      out.append(reinterpret_cast<char*>(buf), r.value);
    }
  }
  DosResult<uint32_t> put(uint16_t h, const std::string& s) {
    return dos_->write(h, reinterpret_cast<const uint8_t*>(s.data()),
                       static_cast<uint32_t>(s.size()));
  }

  void SetUp() override {
    DosTest::SetUp();
    dos_.emplace(bus_, DosConfig{});  // after the scratch directory became current
  }

  std::optional<Dos> dos_;
};

TEST_F(FilesTest, CreateWriteSeekReadRoundTrip) {
  const DosResult<uint16_t> h = dos_->create("Data.Bin");
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(h.value, kFirstFileHandle);
  EXPECT_EQ(put(h.value, "0123456789").value, 10u);
  EXPECT_EQ(dos_->size(h.value).value, 10u);
  EXPECT_EQ(dos_->seek(h.value, 2, SeekFrom::Start).value, 2u);
  uint8_t buf[3];
  EXPECT_EQ(dos_->read(h.value, buf, 3).value, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "234");
  EXPECT_EQ(dos_->seek(h.value, -1, SeekFrom::Current).value, 4u);
  EXPECT_EQ(put(h.value, "ab").value, 2u);
  EXPECT_EQ(dos_->seek(h.value, -2, SeekFrom::End).value, 8u);
  EXPECT_EQ(put(h.value, "XYZ").value, 3u);  // grows the file
  EXPECT_EQ(dos_->seek(h.value, 0, uint8_t{1}).value, 11u);
  EXPECT_EQ(dos_->commit(h.value), DosError::None);
  EXPECT_EQ(readFile("Data.Bin"), "0123ab67XYZ");  // on disk before the close
  EXPECT_EQ(dos_->close(h.value), DosError::None);

  // Read back to the end: short counts, then 0 for ever.
  const DosResult<uint16_t> r = dos_->open("DATA.BIN", OpenMode::Read);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(readAll(r.value), "0123ab67XYZ");
  EXPECT_EQ(dos_->read(r.value, buf, 3).value, 0u);
  EXPECT_EQ(dos_->close(r.value), DosError::None);

  // Creating it again truncates it; the spelling on disk stays the first one.
  const DosResult<uint16_t> again = dos_->create("DATA.BIN");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(dos_->close(again.value), DosError::None);
  EXPECT_EQ(readFile("Data.Bin"), "");
  EXPECT_FALSE(exists("DATA.BIN"));
}

// A file open for reading reads ahead of the program and keeps its own position: every
// read after every kind of seek must still give the file's bytes, and a write through
// another handle must be seen at once.
TEST_F(FilesTest, ReadsAfterSeeksGiveTheFilesBytesAndSeeWritesAtOnce) {
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  writeFile("big.dat", content);
  const uint16_t h = dos_->open("BIG.DAT", OpenMode::Read).value;
  struct Step {
    uint8_t whence;   // 0 start, 1 current, 2 end; 3 no seek
    int32_t offset;   // of the seek
    uint32_t length;  // of the read that follows
  };
  const Step steps[] = {
      {3, 0, 10},        // small: fills the read-ahead
      {3, 0, 70000},     // runs past what was read ahead
      {1, -5, 100000},   // larger than the read-ahead: straight to the caller
      {0, 65530, 12},    // across the read-ahead's end
      {2, -3, 10},       // short count at the end
      {2, 10, 4},        // beyond the end: nothing
      {0, 0, 6},         // rewind to the header
      {1, -100, 4},      // before the start: refused, the position stays
  };
  int64_t pos = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << int{s.whence} << " " << s.offset << " " << s.length);
    if (s.whence != 3) {
      const int64_t base = s.whence == 0 ? 0 : s.whence == 1 ? pos : int64_t(content.size());
      const DosResult<uint32_t> r = dos_->seek(h, s.offset, s.whence);
      if (base + s.offset < 0) {
        EXPECT_EQ(r.error, DosError::InvalidFunction);
      } else {
        EXPECT_EQ(r.value, uint32_t(base + s.offset));
        pos = base + s.offset;
      }
    }
    std::vector<uint8_t> buf(s.length);
    const uint32_t got = dos_->read(h, buf.data(), s.length).value;
    const size_t expected = pos >= int64_t(content.size()) ? 0 : std::min<size_t>(s.length, content.size() - pos);
    ASSERT_EQ(got, expected);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + got), content.substr(std::min<size_t>(pos, content.size()), got));
    pos += got;
  }

  const uint16_t w = dos_->open("BIG.DAT", OpenMode::ReadWrite).value;
  EXPECT_EQ(put(w, "XYZ").value, 3u);
  dos_->seek(h, 0, SeekFrom::Start);
  uint8_t buf[4];
  EXPECT_EQ(dos_->read(h, buf, 4).value, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "XYZ" + content.substr(3, 1));
  dos_->close(w);
  dos_->close(dos_->create("BIG.DAT").value);  // emptied
  dos_->seek(h, 0, SeekFrom::Start);
  EXPECT_EQ(dos_->read(h, buf, 4).value, 0u);
  dos_->close(h);
}

// Another program rewrites a file open for reading (the same file, not a new one put in
// its place): a seek back to the start reads what the file holds now, never what was
// read ahead of the change. A file opened again starts afresh.
TEST_F(FilesTest, ASeekToTheStartReadsTheFileAsAnotherProgramLeftIt) {
  struct Case {
    const char* now;   // the file's bytes after the change
    bool sameSize;     // its size unchanged: its modification time is set a second later
  };
  const Case cases[] = {{"OLD CONTENT AND MORE", false}, {"NEW", false}, {"", false},
                        {"NEW CONTENT", true}};
  for (const Case& c : cases) {
    for (const SeekFrom from : {SeekFrom::Start, SeekFrom::Current}) {
      SCOPED_TRACE(testing::Message() << '"' << c.now << "\" from " << int(from));
      writeFile("f.txt", "OLD CONTENT");
      const auto before = std::filesystem::last_write_time(at("f.txt"));
      const uint16_t h = dos_->open("F.TXT", OpenMode::Read).value;
      uint8_t buf[4];
      ASSERT_EQ(dos_->read(h, buf, 4).value, 4u);
      std::ofstream(at("f.txt"), std::ios::binary | std::ios::trunc) << c.now;
      if (c.sameSize) std::filesystem::last_write_time(at("f.txt"), before + std::chrono::seconds(1));
      EXPECT_EQ(dos_->seek(h, from == SeekFrom::Start ? 0 : -4, from).value, 0u);
      EXPECT_EQ(readAll(h), c.now);
      dos_->close(h);
    }
  }
  // Opened again, it is read afresh even when neither its size nor its time tells.
  writeFile("f.txt", "OLD CONTENT");
  const uint16_t first = dos_->open("F.TXT", OpenMode::Read).value;
  uint8_t buf[4];
  ASSERT_EQ(dos_->read(first, buf, 4).value, 4u);
  dos_->close(first);
  writeFile("f.txt", "NEW CONTENT");
  const uint16_t again = dos_->open("F.TXT", OpenMode::Read).value;
  EXPECT_EQ(readAll(again), "NEW CONTENT");
  dos_->close(again);
}

TEST_F(FilesTest, WriteOfNothingSetsTheEndOfTheFile) {
  const uint16_t h = dos_->create("T.DAT").value;
  put(h, "0123456789");
  dos_->seek(h, 4, SeekFrom::Start);
  EXPECT_EQ(put(h, "").value, 0u);
  EXPECT_EQ(readFile("T.DAT"), "0123");
  dos_->seek(h, 6, SeekFrom::Start);  // beyond the end: the file grows with zeros
  EXPECT_EQ(put(h, "").error, DosError::None);
  EXPECT_EQ(readFile("T.DAT"), std::string("0123\0\0", 6));
  dos_->close(h);
}

TEST_F(FilesTest, AccessModes) {
  writeFile("f.txt", "hello");
  const uint16_t ro = dos_->open("F.TXT", OpenMode::Read).value;
  const uint16_t wo = dos_->open("F.TXT", OpenMode::Write).value;
  const DosResult<uint16_t> rw = dos_->open("F.TXT", 0x40 | 2);  // sharing bits are ignored
  ASSERT_TRUE(rw.ok());
  uint8_t buf[5];
  EXPECT_EQ(put(ro, "x").error, DosError::AccessDenied);
  EXPECT_EQ(dos_->read(wo, buf, 5).error, DosError::AccessDenied);
  EXPECT_EQ(put(wo, "J").value, 1u);
  EXPECT_EQ(dos_->read(rw.value, buf, 5).value, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "Jello");
  EXPECT_EQ(dos_->open("F.TXT", 3).error, DosError::InvalidAccessCode);
  for (uint16_t h : {ro, wo, rw.value}) EXPECT_EQ(dos_->close(h), DosError::None);
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritingWhoeverRunsUs) {
  writeFile("locked.cfg", "old");
  ASSERT_EQ(::chmod(at("locked.cfg").c_str(), 0444), 0);
  const DosResult<uint16_t> r = dos_->open("LOCKED.CFG", OpenMode::Read);
  ASSERT_TRUE(r.ok());
  dos_->close(r.value);
  EXPECT_EQ(dos_->open("LOCKED.CFG", OpenMode::Write).error, DosError::AccessDenied);
  EXPECT_EQ(dos_->open("LOCKED.CFG", OpenMode::ReadWrite).error, DosError::AccessDenied);
  EXPECT_EQ(dos_->create("LOCKED.CFG").error, DosError::AccessDenied);
  EXPECT_EQ(dos_->remove("LOCKED.CFG"), DosError::AccessDenied);
  EXPECT_EQ(readFile("locked.cfg"), "old");
  EXPECT_EQ(dos_->openHandles(), kFirstFileHandle);  // nothing left open by the failures
}

TEST_F(FilesTest, DirectoriesAndMissingPlaces) {
  std::filesystem::create_directory(at("Sub"));
  EXPECT_EQ(dos_->open("SUB", OpenMode::Read).error, DosError::AccessDenied);
  EXPECT_EQ(dos_->create("SUB").error, DosError::AccessDenied);
  EXPECT_EQ(dos_->remove("SUB"), DosError::AccessDenied);
  EXPECT_EQ(dos_->create("NOSUCH\\NEW.CFG").error, DosError::PathNotFound);
  EXPECT_EQ(dos_->open("NEW.CFG", OpenMode::Read).error, DosError::FileNotFound);
  EXPECT_EQ(dos_->remove("NEW.CFG"), DosError::FileNotFound);
  EXPECT_EQ(dos_->remove("NOSUCH\\NEW.CFG"), DosError::PathNotFound);
  EXPECT_TRUE(std::filesystem::is_directory(at("Sub")));
  // A pipe would block a reader for ever; DOS programs open only files.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0666), 0);
  EXPECT_EQ(dos_->open("PIPE", OpenMode::Read).error, DosError::AccessDenied);
  EXPECT_EQ(dos_->create("PIPE").error, DosError::AccessDenied);
}

TEST_F(FilesTest, BadHandles) {
  const uint16_t h = dos_->create("A").value;
  ASSERT_EQ(dos_->close(h), DosError::None);
  uint8_t buf[4] = {};
  for (uint16_t bad : {h, uint16_t{7}, uint16_t{kMaxHandles}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dos_->read(bad, buf, 4).error, DosError::InvalidHandle);
    EXPECT_EQ(dos_->read(bad, FarPtr{0x2000, 0}, 4).error, DosError::InvalidHandle);
    EXPECT_EQ(dos_->write(bad, buf, 4).error, DosError::InvalidHandle);
    EXPECT_EQ(dos_->seek(bad, 0, SeekFrom::Start).error, DosError::InvalidHandle);
    EXPECT_EQ(dos_->size(bad).error, DosError::InvalidHandle);
    EXPECT_EQ(dos_->commit(bad), DosError::InvalidHandle);
    EXPECT_EQ(dos_->close(bad), DosError::InvalidHandle);
  }
  const uint16_t g = dos_->create("B").value;
  EXPECT_EQ(dos_->seek(g, 0, uint8_t{3}).error, DosError::InvalidFunction);
  EXPECT_EQ(dos_->seek(g, -1, SeekFrom::Start).error, DosError::InvalidFunction);
  EXPECT_EQ(dos_->seek(g, 0, SeekFrom::Current).value, 0u);  // unchanged by the failure
  dos_->close(g);
}

TEST_F(FilesTest, HandlesRunOutAndAreReused) {
  writeFile("f", "x");
  std::vector<uint16_t> handles;
  for (uint16_t i = kFirstFileHandle; i < kMaxHandles; ++i) {
    const DosResult<uint16_t> r = dos_->open("F", OpenMode::Read);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, i);
    handles.push_back(r.value);
  }
  EXPECT_EQ(dos_->open("F", OpenMode::Read).error, DosError::TooManyOpenFiles);
  EXPECT_EQ(dos_->create("G").error, DosError::TooManyOpenFiles);
  EXPECT_FALSE(exists("G"));
  EXPECT_EQ(dos_->close(handles[3]), DosError::None);
  EXPECT_EQ(dos_->open("F", OpenMode::Read).value, handles[3]);  // the lowest free one
}

int hostDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST_F(FilesTest, EndingDosClosesItsFiles) {
  writeFile("f", "x");
  const int before = hostDescriptors();
  {
    Dos dos(bus_, DosConfig{});
    dos.open("F", OpenMode::Read);
    dos.create("G");
    EXPECT_EQ(hostDescriptors(), before + 2);
  }
  EXPECT_EQ(hostDescriptors(), before);
}

TEST_F(FilesTest, RenameNeverReplaces) {
  writeFile("new.cfg", "new");
  writeFile("old.cfg", "old");
  EXPECT_EQ(dos_->rename("NEW.CFG", "OLD.CFG"), DosError::AccessDenied);
  EXPECT_EQ(readFile("new.cfg"), "new");
  EXPECT_EQ(readFile("old.cfg"), "old");
  // Replacing a file after a good write: remove the old one, then rename.
  EXPECT_EQ(dos_->remove("OLD.CFG"), DosError::None);
  EXPECT_EQ(dos_->rename("NEW.CFG", "VUPIX.CFG"), DosError::None);
  EXPECT_FALSE(exists("new.cfg"));
  EXPECT_FALSE(exists("old.cfg"));
  EXPECT_EQ(readFile("VUPIX.CFG"), "new");

  std::filesystem::create_directory(at("dir"));
  EXPECT_EQ(dos_->rename("VUPIX.CFG", "DIR\\MOVED.CFG"), DosError::None);  // same drive
  EXPECT_EQ(readFile("dir/MOVED.CFG"), "new");
  EXPECT_EQ(dos_->rename("GONE.CFG", "X.CFG"), DosError::FileNotFound);
  EXPECT_EQ(dos_->rename("DIR\\MOVED.CFG", "NOSUCH\\X.CFG"), DosError::PathNotFound);
  EXPECT_EQ(dos_->rename("DIR\\MOVED.CFG", "D:\\X.CFG"), DosError::PathNotFound);
  EXPECT_EQ(readFile("dir/MOVED.CFG"), "new");
}

TEST_F(FilesTest, TransfersThroughPcMemory) {
  std::string content(300, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  writeFile("pic.gif", content);
  const uint16_t h = dos_->open("PIC.GIF", OpenMode::Read).value;
  const FarPtr buffer{0x2000, 0x0010};
  bus_.write8(buffer + 300, 0xEE);
  EXPECT_EQ(dos_->read(h, buffer, 1000).value, 300u);
  for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(bus_.read8(buffer + i), uint8_t(i * 7)) << i;
  EXPECT_EQ(bus_.read8(buffer + 300), 0xEE);  // nothing beyond the count
  // A buffer that would run past the megabyte is refused, the file left where it was.
  dos_->seek(h, 0, SeekFrom::Start);
  EXPECT_EQ(dos_->read(h, FarPtr{0xFFFF, 0}, 0x20).error, DosError::AccessDenied);
  EXPECT_EQ(dos_->seek(h, 0, SeekFrom::Current).value, 0u);
  dos_->close(h);

  const uint16_t w = dos_->create("COPY.GIF").value;
  EXPECT_EQ(dos_->write(w, buffer, 300).value, 300u);
  EXPECT_EQ(dos_->write(w, FarPtr{0xFFFF, 0x8}, 0x10).error, DosError::AccessDenied);
  dos_->close(w);
  EXPECT_EQ(readFile("COPY.GIF"), content);
}

TEST_F(FilesTest, StandardDevices) {
  std::string seen;
  DosConfig cfg;
  cfg.deviceOutput = [&](uint16_t handle, const uint8_t* data, uint32_t n) {
    seen += std::to_string(handle) + ":" + std::string(reinterpret_cast<const char*>(data), n);
  };
  Dos dos(bus_, cfg);
  const uint8_t text[] = {'h', 'i'};
  EXPECT_EQ(dos.write(1, text, 2).value, 2u);
  EXPECT_EQ(dos.write(2, text, 1).value, 1u);
  EXPECT_EQ(seen, "1:hi2:h");
  uint8_t buf[4];
  EXPECT_EQ(dos.read(0, buf, 4).value, 0u);
  EXPECT_EQ(dos.close(4), DosError::None);
  EXPECT_EQ(dos.write(4, text, 2).error, DosError::InvalidHandle);
}

TEST_F(FilesTest, FullDiskGivesAShortCount) {
  // A file-size limit stands in for a full disk: the host refuses the bytes beyond it.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit small{40, old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const uint16_t h = dos_->create("BIG.CFG").value;
  const DosResult<uint32_t> first = put(h, std::string(100, 'x'));
  const DosResult<uint32_t> second = put(h, "more");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(first.error, DosError::None);
  EXPECT_EQ(first.value, 40u);
  EXPECT_EQ(second.error, DosError::None);
  EXPECT_EQ(second.value, 0u);
  EXPECT_EQ(dos_->close(h), DosError::None);
  EXPECT_EQ(readFile("BIG.CFG"), std::string(40, 'x'));
}

TEST(HostErrors, MapToDosNumbers) {
  const struct {
    int host;      // errno
    bool writing;  // during a write
    DosError dos;  // what the program sees
  } cases[] = {
      {ENOENT, false, DosError::FileNotFound},     {ENOTDIR, false, DosError::PathNotFound},
      {EACCES, false, DosError::AccessDenied},     {EROFS, true, DosError::AccessDenied},
      {EPERM, true, DosError::AccessDenied},       {EISDIR, false, DosError::AccessDenied},
      {EMFILE, false, DosError::TooManyOpenFiles}, {ENOSPC, true, DosError::DiskWriteError},
      {EIO, false, DosError::DiskReadError},       {EIO, true, DosError::DiskWriteError},
      {EBADF, false, DosError::InvalidHandle},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosErrorOf(c.host, c.writing), c.dos) << c.host << " " << c.writing;
  }
}

}  // namespace
}  // namespace lumi::pc
