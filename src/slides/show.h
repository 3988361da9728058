// slides/ is the program vpslides: start-up, settings and command line, the script, the
// title screen, and the SlideShow that owns all of the program's state and wires the
// subsystems together: the text-screen units it shares with the settings editor, the
// picture decoders (decode/) and the video output (video/), each with a state struct
// of its own, reached through the small contexts those folders define. One SlideShow is
// one run of the program; tests create as many as they like.
#pragma once

#include "decode/context.h"
#include "decode/state.h"
#include "pc/machine/machine.h"
#include "slides/state.h"
#include "textscreen/services.h"
#include "video/context.h"
#include "video/state.h"

namespace lumi::slides {

struct SlideShow;

// The decoders' events as the show answers them: the colour set-up when an image
// begins, the warning and notice sounds.
class ShowEvents final : public decode::DecodeEvents {
 public:
  explicit ShowEvents(SlideShow& s) : s_(s) {}
  void imageBegins() override;
  void failed() override;
  void finished() override;

 private:
  SlideShow& s_;
};

struct SlideShow {
  explicit SlideShow(pc::Machine& machine) : pc(machine), ts(machine) {}
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  // What the decoders and the video output work on.
  decode::DecodeContext decoder() { return {pc, decode, events}; }
  video::VideoContext output() { return {pc, ts, video, decode, show.output}; }

  pc::Machine& pc;                 // the PC the show runs on
  textscreen::TextServices ts;     // screen, keyboard, sounds, directories, date and time
  ShowState show;                  // start-up, settings, command line, script
  decode::DecodeState decode;      // reader, detection, GIF parser, LZW decoder
  video::VideoState video;         // mode selection, palettes, writers, panning, driver
  ShowEvents events{*this};        // the decoders' events
};

// The show's failure and completion sounds, given only while sounds are on.
void WarnSound(SlideShow& s);
void NoticeSound(SlideShow& s);

}  // namespace lumi::slides
