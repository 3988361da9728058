// Showing a decoded MacPaint picture: full size in a two-colour view of the adapter,
// through which P scrolls, or on EGA and VGA at half size in five levels.
#pragma once

#include "decode/paint.h"
#include "video/context.h"

namespace lumi::video {

// The M command for a decoded MacPaint picture and a letter paintLetterShown accepts;
// letter "1" or "2" gives the full-size view, "A".."J" the half-size view with that
// palette (any other letter palette "G").
void showPaint(const VideoContext& s, char letter);
// True when M with `letter` shows a MacPaint picture on an adapter of that class: "1" and
// "2" at full size wherever there is a graphics mode, the other letters at half size on
// EGA and VGA. The script interpreter refuses a letter by this judgement alone.
bool paintLetterShown(AdapterClass adapterClass, char letter);
// Enters the view's mode and draws it from the top.
void showPaintView(const VideoContext& s, decode::PaintView view);
// Draws the full-size view from paintTop again, without a mode set.
void redrawPaint(const VideoContext& s);
// The P command for a MacPaint picture: "D" scrolls to the bottom, "U" to the top.
void scrollPaint(const VideoContext& s, char letter);

}  // namespace lumi::video
