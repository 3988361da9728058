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

// Memory plan sizes.
inline constexpr uint32_t kFirstStoreBlock = 64512;
inline constexpr uint32_t kStoreRowBytes = 640;
inline constexpr uint32_t kPcjrReserve = 0x8000;

// The program: start-up, script, end. Ends by halt (0 or 2) or a run-time error.
void Main(SlideShow& s);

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
