// The screens of a picture show as its front end sees them: with the picture, its number
// and the machine before the mode's description (the window's title, the terminal's
// status line, the web page's caption), and numbered on from those of the PCs before, so
// that a fresh PC's picture, or a new label, is a change.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "host/display.h"

namespace lumi::lumiscope {

class LabelledScreens final : public host::FrameSource {
 public:
  void use(const host::FrameSource& screens) { screens_ = &screens; }
  // `run` grows with each PC, or each label, of the show.
  void label(uint64_t run, std::string text) {
    run_ = run;
    label_ = std::move(text);
  }
  int screenCount() const override { return screens_ ? screens_->screenCount() : 0; }
  std::string screenName(int screen) const override { return screens_->screenName(screen); }
  uint64_t screenGeneration(int screen) const override {
    return (run_ << 40) + screens_->screenGeneration(screen);
  }
  void renderScreen(int screen, host::Frame& out) const override {
    screens_->renderScreen(screen, out);
    if (!label_.empty()) out.mode = label_ + (out.mode.empty() ? "" : " - " + out.mode);
  }

 private:
  const host::FrameSource* screens_ = nullptr;
  uint64_t run_ = 0;
  std::string label_;
};

}  // namespace lumi::lumiscope
