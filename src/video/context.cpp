// The video output's sounds: see context.h.
#include "video/context.h"

namespace lumi::video {

void warnSound(const VideoContext& s) {
  if (s.opts.soundsOn) textscreen::Buzz(s.ts);
}

void noticeSound(const VideoContext& s) {
  if (s.opts.soundsOn) textscreen::Chirp(s.ts);
}

}  // namespace lumi::video
