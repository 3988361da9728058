// The show's failure and completion sounds, given only while sounds are on.
#pragma once

namespace lumi::slides {

struct SlideShow;

// Buzz, when sounds are on.
void WarnSound(SlideShow& s);
// Chirp, when sounds are on.
void NoticeSound(SlideShow& s);

}  // namespace lumi::slides
