// The frame of vpslides: the services' start, the adapter's class, the start-up errors,
// the memory plan, the opening of the script and the end of the show.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

namespace lumi::pc {
class Machine;
}

namespace lumi::slides {

struct SlideShow;

// Start-up error numbers.
namespace starterr {
inline constexpr uint8_t kUnknownVideo = 1;
inline constexpr uint8_t kNeedsGraphics = 2;
inline constexpr uint8_t kSmallEga = 3;
inline constexpr uint8_t kEgaMonitor = 4;
inline constexpr uint8_t kInColor = 5;
inline constexpr uint8_t kMemory = 6;
inline constexpr uint8_t kScript = 7;
}  // namespace starterr

inline constexpr std::array<const char*, 8> kStartMessages{
    "",
    "Unknown video type",
    "Graphics monitor required",
    "64k EGA not supported",
    "EGA color monitor required",
    "Hercules InColor not supported",
    "Insufficient memory",
    "Script File not found",
};

// The message of a start-up error number ("" for none or an unknown one).
constexpr const char* StartMessage(uint8_t error) {
  return error < kStartMessages.size() ? kStartMessages[error] : "";
}

// Memory plan sizes.
inline constexpr uint32_t kFirstStoreBlock = 64512;
inline constexpr uint32_t kStoreRowBytes = 640;
inline constexpr uint32_t kPcjrReserve = 0x8000;

// The program: start-up, script, end. Ends by halt (0 or 2) or a run-time error.
void Main(SlideShow& s);

// The start of the program up to its title screen: text services, adapter class,
// settings file and command line, video driver, the heap left on a 16-byte boundary.
// False, with show.startError set, when the program cannot go on. Every tool that asks
// what vpslides would do starts it here.
bool StartUp(SlideShow& s);
// The memory plan after StartUp: the PCjr's reserve when its modes are allowed, the read
// block, the picture store. False (show.startError kMemory) when memory is too small.
bool PlanMemory(SlideShow& s);

// From the detected adapters and the text mode at start: AdapterClass, StartError,
// DualScreen, TextScreenKind.
void ClassifyAdapter(SlideShow& s);
// Shows the pending start-up error, sounds Buzz and ends with exit code 2.
[[noreturn]] void FatalStartError(SlideShow& s);
// The mode letters M may use on this machine.
void BuildAllowedModes(SlideShow& s);

// Runs vpslides on the machine with its exit procedures and returns the exit code.
int RunSlides(pc::Machine& machine, std::ostream& diag);

}  // namespace lumi::slides
