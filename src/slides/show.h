// The program-wide state of vpslides: the machine it runs on, the text-screen units it
// shares with the settings editor, and the state of each of its own subsystems (show
// control, picture decoding, video output), each kept in a plain struct of its own.
// One SlideShow is one run of the program; tests create as many as they like.
#pragma once

#include "decode/state.h"
#include "pc/machine/machine.h"
#include "slides/state.h"
#include "textscreen/services.h"
#include "video/state.h"

namespace lumi::slides {

struct SlideShow {
  explicit SlideShow(pc::Machine& machine) : pc(machine), ts(machine) {}
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  pc::Machine& pc;                 // the PC the show runs on
  textscreen::TextServices ts;     // screen, keyboard, sounds, directories, date and time
  ShowState show;                  // start-up, settings, command line, script
  decode::DecodeState decode;      // reader, detection, GIF parser, LZW decoder
  video::VideoState video;         // mode selection, palettes, writers, panning, driver
};

}  // namespace lumi::slides
