// How a picture show keeps time, in `lumiscope view` and in the web page alike: a PC
// starts unseen on the virtual clock, so that vpslides' start-up (its title and the pause
// after it) takes no real time, and the show begins at the picture. Watched live, the
// clock turns real there, so that the drawing and the pauses from then on are as
// vpslides makes them.
#pragma once

#include "launch/host_options.h"
#include "pc/machine/machine.h"

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::lumiscope {

// The clock a show's PC starts on.
inline constexpr pc::ClockKind kStartUpClock = pc::ClockKind::Virtual;

// Whether the clock turns real at the picture: with a live front end, unless --clock
// named one.
bool realAtPicture(const launch::HostOptions& host, bool live);

// At a tick of a PC whose picture has not appeared yet: true once it has (a picture mode
// is on the screen), and then, with `realAtPicture`, the clock has turned real.
bool pictureAppeared(pc::Machine& machine, const slides::SlideShow& show, bool realAtPicture);

}  // namespace lumi::lumiscope
