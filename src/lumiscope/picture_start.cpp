// A picture show's time: see picture_start.h.
#include "lumiscope/picture_start.h"

#include "slides/show.h"

namespace lumi::lumiscope {

bool realAtPicture(const launch::HostOptions& host, bool live) {
  // A clock given by the user outranks `live`: Virtual yields false even when watched live.
  return host.clockGiven ? host.machine.clock == pc::ClockKind::Real : live;
}

bool pictureAppeared(pc::Machine& machine, const slides::SlideShow& show, bool realAtPicture) {
  if (!show.video.modeSet.graphicsActive) return false;
  // Nothing here remembers an earlier call: each one made while graphics are active reaches
  // becomeReal again.
  if (realAtPicture) machine.clock().becomeReal();
  return true;
}

}  // namespace lumi::lumiscope
