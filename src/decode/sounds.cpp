// The show's failure and completion sounds.
#include "decode/sounds.h"

#include "slides/show.h"

namespace lumi::slides {

void WarnSound(SlideShow& s) {
  if (s.show.soundsOn) textscreen::Buzz(s.ts);
}

void NoticeSound(SlideShow& s) {
  if (s.show.soundsOn) textscreen::Chirp(s.ts);
}

}  // namespace lumi::slides
