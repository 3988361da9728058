// `lumiscope view`: plays pictures through vpslides on the virtual PC, converting
// today's formats into GIF pictures of the screen in a private scratch directory that is
// removed on every way out.
#pragma once

namespace lumi::lumiscope {

// argv[0] is the command's name for messages; the rest are view's words. Returns the
// exit code: the show's, or 2 when nothing could be shown or the words are wrong.
int runView(int argc, char** argv);

}  // namespace lumi::lumiscope
