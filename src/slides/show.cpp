// The show's answers to the decoders' events: see show.h.
#include "slides/show.h"

#include "video/colour_setup.h"

namespace lumi::slides {

void ShowEvents::imageBegins() {
  video::colourSetup(s_.output());
}

void ShowEvents::failed() { WarnSound(s_); }

void ShowEvents::finished() { NoticeSound(s_); }

void WarnSound(SlideShow& s) { video::warnSound(s.output()); }

void NoticeSound(SlideShow& s) { video::noticeSound(s.output()); }

}  // namespace lumi::slides
