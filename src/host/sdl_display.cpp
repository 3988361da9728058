// The window front end: see sdl_display.h.
#include "host/sdl_display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "host/pc_keys.h"
#include "host/screenshot.h"
#include "host/text_dump_display.h"

namespace lumi::host {

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(5);
constexpr auto kShowInterval = std::chrono::milliseconds(16);
constexpr auto kNoteTime = std::chrono::seconds(3);
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 720;
// A live X server answers its first client in milliseconds, or a few seconds on a loaded
// machine when it first builds its keymap; a stopped one never does.
constexpr auto kAnswerTime = std::chrono::seconds(5);
using Clock = std::chrono::steady_clock;

// SDL waits for ever on an X server that takes the connection and never answers (a
// stopped or wedged server). So a child process first greets the server with the X
// library's own handshake (the library SDL itself loads), given kAnswerTime. The child
// keeps its connection until SDL has one: a server left without clients resets, and
// would refuse SDL for that moment.
struct XGreeting {
  pid_t child = 0;        // the greeting process, ended with the greeting
  bool answered = true;   // false only when the server gave no answer in time

  XGreeting() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;  // no child: SDL tries at its own risk
    child = ::fork();
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      using OpenDisplay = void* (*)(const char*);
      void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
      auto open = x11 ? reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay")) : nullptr;
      const bool connected = open && open(nullptr);
      ssize_t ignored = ::write(fds[1], "!", 1);
      (void)ignored;
      while (connected) ::pause();
      ::_exit(0);
    }
    ::close(fds[1]);
    if (child > 0) {
      pollfd p{fds[0], POLLIN, 0};
      const auto end = Clock::now() + kAnswerTime;
      int r = 0;
      do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        r = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left, 0)));
      } while (r < 0 && errno == EINTR);
      answered = r > 0;
    }
    ::close(fds[0]);
  }
  ~XGreeting() {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  XGreeting(const XGreeting&) = delete;
  XGreeting& operator=(const XGreeting&) = delete;
};

// Starts SDL's video on a display the user can see. SDL left to itself falls back to
// drivers that draw nowhere (offscreen, dummy): the program would then wait for keys from
// a window nobody sees, for ever. So only the sessions the environment names are tried,
// unless SDL_VIDEODRIVER picks a driver itself. Throws with SDL's reason.
void startVideo() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  if (named && *named) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    throw std::runtime_error(std::string("cannot open a window with SDL_VIDEODRIVER=") + named +
                             ": " + SDL_GetError());
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool haveX = x && *x;
  const bool haveWayland = wayland && *wayland;
  std::string why;
  auto attempt = [&](const char* driver, const std::string& where) {
    std::string failed = "the X server does not answer";
    std::optional<XGreeting> greeting;
    if (std::string(driver) == "x11") greeting.emplace();
    if (!greeting || greeting->answered) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      failed = std::string("SDL: ") + SDL_GetError();
    }
    why += (why.empty() ? "" : "; ") + where + " (" + failed + ")";
    return false;
  };
  if (haveX && attempt("x11", std::string("on DISPLAY=") + x)) return;
  if (haveWayland && attempt("wayland", std::string("on WAYLAND_DISPLAY=") + wayland)) return;
  // Without a session SDL is still asked, for its own words.
  if (!haveX && !haveWayland && attempt("x11", "DISPLAY is not set")) return;
  throw std::runtime_error("cannot open a window" + std::string(haveX || haveWayland ? " " : ": ") + why +
                           "; use --display=terminal, --display=png:DIR or --display=none");
}

}  // namespace

// One window and what it shows.
struct SdlDisplay::Screen {
  SDL_Window* window = nullptr;        // the window
  SDL_Renderer* renderer = nullptr;    // its renderer
  SDL_Texture* picture = nullptr;      // the frame at native size
  SDL_Texture* sharp = nullptr;        // the frame enlarged by whole pixels
  int sharpW = 0;                      // size of sharp
  int sharpH = 0;
  bool targets = false;                // the renderer can draw into textures
  uint64_t generation = ~uint64_t{0};  // generation of the frame shown
  std::string name;                    // "", "mono" or "colour"
  std::string title;                   // title set last
  std::string note;                    // a passing message for the title
  std::chrono::steady_clock::time_point noteUntil{};  // when the message goes
  Frame frame;                         // the frame shown, for screenshots

  ~Screen() {
    if (sharp) SDL_DestroyTexture(sharp);
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

SdlDisplay::SdlDisplay(const FrontEndOptions& options) : options_(options) {
  startVideo();
  auto first = std::make_unique<Screen>();
  int w = kDefaultWidth;
  int h = kDefaultHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 80) {
    h = usable.h * 85 / 100;
    w = h * 4 / 3;
  }
  first->window = SDL_CreateWindow(options_.program.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (first->window) first->renderer = SDL_CreateRenderer(first->window, -1, 0);
  if (!first->renderer) {
    const std::string why = SDL_GetError();
    first.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open a window: " + why);
  }
  first->targets = SDL_RenderTargetSupported(first->renderer);
  SDL_SetWindowMinimumSize(first->window, 160, 120);
  present(*first);
  screens_.push_back(std::move(first));
  SDL_StopTextInput();

  // The PC's flags byte starts with the locks the keyboard has now.
  const SDL_Keymod mod = SDL_GetModState();
  translator_.setLocks(mod & KMOD_CAPS, mod & KMOD_NUM);
  if (mod & KMOD_CAPS) keys_.push_back(pckeys::flagKey(HostKey::Kind::Toggle, pckeys::kCapsLockFlag));
  if (mod & KMOD_NUM) keys_.push_back(pckeys::flagKey(HostKey::Kind::Toggle, pckeys::kNumLockFlag));
  sound_ = std::make_unique<SpeakerSound>(options_.volume, options_.mute);
  if (!sound_->problem().empty()) {
    std::cerr << options_.program << ": no sound: "
              << sound_->problem() << "\n";
  }
}

SdlDisplay::~SdlDisplay() {
  sound_.reset();
  screens_.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::openWindows(const FrameSource& screens) {
  while (static_cast<int>(screens_.size()) < screens.screenCount()) {
    // A dual-screen PC: the second monitor stands to the right of the first.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(screens_[0]->window, &x, &y);
    SDL_GetWindowSize(screens_[0]->window, &w, &h);
    auto s = std::make_unique<Screen>();
    s->window = SDL_CreateWindow(options_.program.c_str(), x + w / 2, y + 40, w, h, SDL_WINDOW_RESIZABLE);
    if (s->window) s->renderer = SDL_CreateRenderer(s->window, -1, 0);
    if (!s->renderer) return;  // the PC still runs; this screen stays unseen
    s->targets = SDL_RenderTargetSupported(s->renderer);
    SDL_SetWindowMinimumSize(s->window, 160, 120);
    screens_.push_back(std::move(s));
  }
  for (size_t i = 0; i < screens_.size(); ++i) screens_[i]->name = screens.screenName(static_cast<int>(i));
}

SdlDisplay::Screen* SdlDisplay::screenOfWindow(uint32_t windowId) {
  for (auto& s : screens_) {
    if (SDL_GetWindowID(s->window) == windowId) return s.get();
  }
  return screens_.empty() ? nullptr : screens_[0].get();
}

void SdlDisplay::close() {
  if (closed_) return;
  closed_ = true;
  for (auto& s : screens_) SDL_HideWindow(s->window);
  HostKey key;
  key.kind = HostKey::Kind::Close;
  keys_.push_back(key);
}

void SdlDisplay::pumpEvents() {
  lastPump_ = Clock::now();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          for (const HostKey& k : translator_.releaseAll()) keys_.push_back(k);
        }
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          if (Screen* s = screenOfWindow(e.window.windowID)) present(*s);
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        for (auto& s : screens_) {
          if (s->sharp) SDL_DestroyTexture(s->sharp);
          if (s->picture) SDL_DestroyTexture(s->picture);
          s->sharp = s->picture = nullptr;
          s->generation = ~uint64_t{0};
        }
        break;
      case SDL_KEYDOWN: {
        if (closed_) break;
        const WindowKeyAction a = translator_.down(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0);
        Screen* s = screenOfWindow(e.key.windowID);
        if (a.kind == WindowKeyAction::Kind::Keys) {
          keys_.insert(keys_.end(), a.keys.begin(), a.keys.end());
        } else if (a.kind == WindowKeyAction::Kind::Fullscreen && s) {
          const bool full = SDL_GetWindowFlags(s->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(s->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (a.kind == WindowKeyAction::Kind::Screenshot && s) {
          screenshot(*s);
        }
        break;
      }
      case SDL_KEYUP: {
        const WindowKeyAction a = translator_.up(e.key.keysym.sym);
        keys_.insert(keys_.end(), a.keys.begin(), a.keys.end());
        break;
      }
      default:
        break;
    }
  }
}

bool SdlDisplay::pollKey(HostKey& out) {
  if (keys_.empty() && Clock::now() - lastPump_ >= kPumpInterval) pumpEvents();
  if (keys_.empty()) return false;
  out = keys_.front();
  keys_.pop_front();
  return true;
}

void SdlDisplay::speaker(uint64_t machineNs, uint32_t hz) {
  if (sound_) sound_->speaker(machineNs, hz);
}

void SdlDisplay::tick(uint64_t, const FrameSource& screens) {
  if (screens_.empty()) return;  // finished
  const auto now = Clock::now();
  if (now - lastPump_ >= kPumpInterval) pumpEvents();
  if (closed_ || now - lastShow_ < kShowInterval) return;
  lastShow_ = now;
  if (static_cast<int>(screens_.size()) < screens.screenCount()) openWindows(screens);
  const int count = std::min(static_cast<int>(screens_.size()), screens.screenCount());
  for (int i = 0; i < count; ++i) {
    Screen& s = *screens_[static_cast<size_t>(i)];
    if (!s.note.empty() && now >= s.noteUntil) {
      s.note.clear();
      s.generation = ~uint64_t{0};
    }
    const uint64_t g = screens.screenGeneration(i);
    if (g == s.generation && s.picture) continue;
    s.generation = g;
    screens.renderScreen(i, s.frame);
    show(s, s.frame);
  }
}

void SdlDisplay::finish(uint64_t, const FrameSource& screens, int exitCode) {
  sound_.reset();
  screens_.clear();
  if (options_.printLastScreen || exitCode != 0) printTextScreens(screens, endOfRunStream(exitCode));
}

void SdlDisplay::show(Screen& s, const Frame& frame) {
  std::string title = options_.program;
  if (!s.name.empty()) title += " (" + s.name + " screen)";
  if (!frame.mode.empty()) title += " - " + frame.mode;
  if (!s.note.empty()) title += " - " + s.note;
  if (title != s.title) {
    SDL_SetWindowTitle(s.window, title.c_str());
    s.title = title;
  }
  const bool usable = frame.width > 0 && frame.height > 0 &&
                      frame.pixels.size() >= static_cast<size_t>(frame.width) * frame.height;
  if (usable) {
    int tw = 0, th = 0;
    if (s.picture) SDL_QueryTexture(s.picture, nullptr, nullptr, &tw, &th);
    if (!s.picture || tw != frame.width || th != frame.height) {
      if (s.picture) SDL_DestroyTexture(s.picture);
      s.picture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    frame.width, frame.height);
      if (s.picture) SDL_SetTextureScaleMode(s.picture, SDL_ScaleModeNearest);
    }
    if (s.picture) {
      SDL_UpdateTexture(s.picture, nullptr, frame.pixels.data(), frame.width * 4);
    }
  }
  present(s);
}

void SdlDisplay::present(Screen& s) {
  SDL_SetRenderTarget(s.renderer, nullptr);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  int tw = 0, th = 0;
  if (s.picture && SDL_QueryTexture(s.picture, nullptr, nullptr, &tw, &th) == 0) {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(s.renderer, &ww, &wh);
    const Placement p = placePicture(tw, th, ww, wh);
    const SDL_Rect dst{p.x, p.y, p.w, p.h};
    const int sw = tw * p.scaleX;
    const int sh = th * p.scaleY;
    const bool exact = sw == p.w && sh == p.h;
    bool useSharp = s.targets && !exact && (p.scaleX > 1 || p.scaleY > 1);
    if (useSharp && (!s.sharp || s.sharpW != sw || s.sharpH != sh)) {
      if (s.sharp) SDL_DestroyTexture(s.sharp);
      s.sharp = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      s.sharpW = sw;
      s.sharpH = sh;
      if (s.sharp) SDL_SetTextureScaleMode(s.sharp, SDL_ScaleModeLinear);
    }
    useSharp = useSharp && s.sharp;
    // Whole-pixel enlargement is exact with nearest sampling; only the last fraction
    // of the way is smoothed.
    SDL_SetTextureScaleMode(s.picture, useSharp || exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_Texture* source = s.picture;
    if (useSharp && SDL_SetRenderTarget(s.renderer, s.sharp) == 0) {
      SDL_RenderCopy(s.renderer, s.picture, nullptr, nullptr);
      SDL_SetRenderTarget(s.renderer, nullptr);
      source = s.sharp;
    }
    SDL_RenderCopy(s.renderer, source, nullptr, &dst);
  }
  SDL_RenderPresent(s.renderer);
}

void SdlDisplay::screenshot(Screen& s) {
  const std::filesystem::path path = nextScreenshotPath(options_.program);
  try {
    writePng(path, s.frame);
    s.note = "saved " + path.string();
  } catch (const std::exception&) {
    s.note = "cannot write " + path.string();
  }
  s.noteUntil = Clock::now() + kNoteTime;
  s.generation = ~uint64_t{0};  // the title shows the note at the next look
}

}  // namespace lumi::host
