// A program that holds a terminal with the terminal front end, for the signal tests:
//   terminal_probe MODE PIDFILE
// It writes its process id to PIDFILE, shows a picture (bands that change for the first
// two seconds, then stay) and writes a line to standard output, which the front end
// holds back while it owns the terminal. Then, by MODE:
//   close  runs until a Close comes (SIGTERM, SIGHUP), says so and ends with 0;
//   deaf   takes no notice of Close, so only a second signal ends it;
//   segv   has a SIGSEGV handler of its own from before the front end (as a sanitizer
//          has), which reports the faulting address and ends with 42, and faults.
// Every mode gives up after 60 seconds with exit code 5.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "host/terminal_display.h"

namespace {

using Clock = std::chrono::steady_clock;

class Bands final : public lumi::host::FrameSource {
 public:
  int screenCount() const override { return 1; }
  std::string screenName(int) const override { return ""; }
  uint64_t screenGeneration(int) const override { return shift_; }
  void renderScreen(int, lumi::host::Frame& out) const override {
    out.width = 320;
    out.height = 200;
    out.text.reset();
    out.pixels.resize(320 * 200);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t v = static_cast<uint32_t>((x + static_cast<int>(shift_) * 7) / 20 * 37 + y / 25 * 91);
        out.pixels[static_cast<size_t>(y * 320 + x)] = (v * 0x2F1D3Bu) & 0xFFFFFF;
      }
    }
  }
  uint64_t shift_ = 0;  // moves the bands; the generation
};

void previousHandler(int sig, siginfo_t* info, void*) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "previous handler: signal %d at %p\n", sig, info->si_addr);
  ssize_t ignored = ::write(STDOUT_FILENO, line, static_cast<size_t>(n));
  (void)ignored;
  ::_exit(42);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1];
  std::ofstream(argv[2]) << ::getpid() << "\n";
  if (mode == "segv") {
    struct sigaction sa{};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sa.sa_sigaction = previousHandler;
    sigaction(SIGSEGV, &sa, nullptr);
  }
  lumi::host::TerminalDisplay display(lumi::host::FrontEndOptions{});
  std::cout << "held while the picture was up" << std::endl;
  Bands bands;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(60)) {
    const auto age = Clock::now() - start;
    bands.shift_ = static_cast<uint64_t>(std::min<int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(age).count() / 100, 20));
    display.tick(0, bands);
    lumi::host::HostKey key;
    while (display.pollKey(key)) {
      if (key.kind == lumi::host::HostKey::Kind::Close && mode == "close") {
        std::cout << "closed" << std::endl;
        display.finish(0, bands, 0);
        return 0;
      }
    }
    if (mode == "segv" && age > std::chrono::seconds(3)) {
      volatile uintptr_t bad = 8;
      *reinterpret_cast<volatile int*>(bad) = 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  display.finish(0, bands, 0);
  return 5;
}
