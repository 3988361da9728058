// The video driver loader fed a driver file: the input is loaded as the driver, and a
// small picture is then shown in each mode letter the driver adds (at most three).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/rig.h"
#include "slides/main.h"
#include "video/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumi::fuzz::putSmallGif();
  lumi::fuzz::put("VIDEO.DRV", data, size);
  lumi::fuzz::ShowRig rig("vga");
  rig.run([&rig](lumi::slides::SlideShow& s) {
    s.show.driverFileName = rig.dosName("VIDEO.DRV");
    lumi::video::LoadDriver(s.output(), s.show.driverFileName);
    lumi::slides::BuildAllowedModes(s);
  });
  const uint8_t modes = rig.show->video.driver.modeCount;
  for (uint8_t i = 0; i < modes && i < 3; ++i) {
    rig.obey("F" + rig.dosName("PIC.GIF"));
    rig.obey(std::string("M") + static_cast<char>('S' + i));
  }
  if (!rig.freeMemoryUntouched()) std::abort();
  return 0;
}
