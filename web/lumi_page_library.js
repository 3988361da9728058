// The page's side of the front end (src/host/web/canvas_display.h), linked into the
// module: each call goes on to Module.page, which the page's script (lumiscope.js) sets.
mergeInto(LibraryManager.library, {
  lumi_page_frame: function (screen, name, width, height, pixels, mode) {
    Module.page.frame(screen, UTF8ToString(name), width, height,
                      HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height), UTF8ToString(mode));
  },
  lumi_page_speaker: function (hz) { Module.page.speaker(hz); },
  lumi_page_stop_requested: function () { return Module.page.stopRequested() ? 1 : 0; },
  lumi_page_fullscreen: function () { Module.page.fullscreen(); },
  lumi_page_screenshot: function () { Module.page.screenshot(); },
  // Before the module opens a file: a picture of the page's show still to be converted is
  // waited for (an import Asyncify may suspend; only a show's run ever waits). Called
  // again as the module resumes, when Asyncify ends the wait.
  lumi_page_ready: function (path) {
    const wait = Asyncify.state === Asyncify.State.Normal ? Module.page.ready(UTF8ToString(path)) : true;
    if (!wait) return;
    return Asyncify.handleSleep((wakeUp) => wait.then(wakeUp, wakeUp));
  },
});
