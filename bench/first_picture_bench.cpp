// Time to the first picture in a sixel terminal: `lumiscope view` against `chafa -f sixel`
// on the same photo, a small one (600x450) and a very large one (6000x4500, 27
// megapixels), made by ImageMagick when the benchmark starts. Each run starts the program
// on a pseudo-terminal of 160x50 cells of 10x20 pixels (the size a terminal reports, so
// neither program has to ask), reads what it writes as a terminal would, and stops the
// clock when the first sixel image is complete (ESC P ... ESC \). The program is killed
// then, on every way out. A last table gives each photo's median times and their ratio.
//   lumi_first_picture_bench LUMISCOPE [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned short kCols = 160, kRows = 50, kCellW = 10, kCellH = 20;
constexpr int kLimitSeconds = 120;


// Seconds from the start of `args` on a fresh pseudo-terminal to the end of the first
// sixel image it writes; a negative number when none came within the limit.
double secondsToFirstSixel(const std::vector<std::string>& args) {
  winsize size{kRows, kCols, static_cast<unsigned short>(kCols * kCellW),
               static_cast<unsigned short>(kRows * kCellH)};
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv;
    std::vector<std::string> a = args;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
  double seconds = -1;
  std::string out;
  size_t asked = 0;                  // where the next query may start
  size_t image = std::string::npos;  // where the first image starts
  const auto end = start + std::chrono::seconds(kLimitSeconds);
  while (pid > 0 && Clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[65536];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // A terminal that is asked for its device attributes says it draws sixels.
    if (out.find("\x1b[c", asked) != std::string::npos || out.find("\x1b[0c", asked) != std::string::npos) {
      (void)!::write(master, "\x1b[?62;4c", 8);
    }
    asked = out.size() > 4 ? out.size() - 4 : 0;
    if (image == std::string::npos) image = out.find("\x1bP");
    if (image != std::string::npos && out.find("\x1b\\", image) != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  return seconds;
}

void BM_FirstPicture(benchmark::State& state, std::vector<double>* seconds, std::vector<std::string> args) {
  std::vector<double>& runs = *seconds;
  for (auto _ : state) {
    const double s = secondsToFirstSixel(args);
    if (s < 0) {
      state.SkipWithError("no sixel picture came");
      break;
    }
    runs.push_back(s);
    state.SetIterationTime(s);
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool make(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LUMISCOPE [benchmark options]\n", argv[0]);
    return 2;
  }
  const std::string lumiscope = argv[1];
  std::string dir = (fs::temp_directory_path() / "lumiFirstXXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  struct Removed {
    std::string dir;
    ~Removed() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } removed{dir};
  // Photo-like: a plasma, blurred a little, as a camera's JPEG.
  const std::vector<std::pair<std::string, std::string>> photos = {{"600x450", "small.jpg"},
                                                                   {"6000x4500", "large.jpg"}};
  std::printf("Making the photos with ImageMagick in %s ...\n", dir.c_str());
  for (const auto& [size, name] : photos) {
    if (!make("convert -size " + size + " -seed 7 plasma:'#ff9a3c'-'#1b2a6b' -blur 0x2 -quality 90 '" + dir +
              "/" + name + "'")) {
      std::fprintf(stderr, "could not make %s (is ImageMagick installed?)\n", name.c_str());
      return 1;
    }
  }
  std::map<std::string, std::vector<double>> seconds;  // benchmark name -> each run's time
  for (const auto& [size, name] : photos) {
    const std::string photo = dir + "/" + name;
    benchmark::RegisterBenchmark(("lumiscope_view/" + size).c_str(), BM_FirstPicture, &seconds["lumiscope_view/" + size],
                                 std::vector<std::string>{lumiscope, "view", "--display=terminal",
                                                          "--terminal-graphics=sixel", "--machine=vga", photo})
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("chafa/" + size).c_str(), BM_FirstPicture, &seconds["chafa/" + size],
                                 std::vector<std::string>{"chafa", "-f", "sixel", photo})
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-10s %16s %10s %22s\n", "photo", "lumiscope view s", "chafa s", "chafa / lumiscope view");
  for (const auto& [size, name] : photos) {
    const double ours = median(seconds["lumiscope_view/" + size]);
    const double theirs = median(seconds["chafa/" + size]);
    std::printf("%-10s %16.3f %10.3f %22.2f\n", size.c_str(), ours, theirs, ours > 0 ? theirs / ours : 0.0);
  }
  return 0;
}
