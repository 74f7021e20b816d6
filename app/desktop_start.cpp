#include "desktop_start.h"

#include <SDL.h>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <future>

#include "bundle/bundle.h"
#include "platform/command_line.h"

namespace desktop {

namespace {

using Clock = StartTimes::Clock;

// What the worker hands back: the course, and when it was done.
struct Loaded {
    bundle::LoadResult result;
    Clock::time_point at;
};

// All threads allocate from one heap. By default glibc gives a thread that finds the heap busy
// an arena of its own (the loader, while the main thread makes the window), and what the
// course keeps then sits in pages of that arena beside the main heap's: some 5 MB more
// resident memory for the program's whole life. Allocations in the loop are rare and small.
void oneHeapForAllThreads() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

// The registry is only read, here as on the main thread.
Loaded loadCourse(const std::string& folder, const engine::LogicRegistry& registry) {
    Loaded loaded{bundle::load(folder, registry), {}};
    loaded.at = Clock::now();
    return loaded;
}

}  // namespace

CourseStart::CourseStart(std::string bundle, platform::AppOptions options, const engine::LogicRegistry& registry)
    : bundle_(std::move(bundle)), options_(options), registry_(registry) {}

CourseStart::~CourseStart() {
    app_.reset();
    if (videoStarted_) SDL_Quit();
}

bool CourseStart::fail(int status, std::string error) {
    status_ = status;
    error_ = std::move(error);
    return false;
}

bool CourseStart::run() {
    oneHeapForAllThreads();
    std::future<Loaded> loading = std::async(std::launch::async, loadCourse, bundle_, std::cref(registry_));

    auto window = std::make_unique<platform::AppWindow>();
    const bool video = startVideo();
    const engine::Status windowMade = video ? window->open(options_) : engine::Status(engine::Done{});
    times_.windowMade = Clock::now();

    Loaded loaded = loading.get();
    times_.loaded = loaded.at;
    if (!loaded.result)
        return fail(platform::kExitCourseUnloadable,
                    "the course bundle " + bundle_ + " cannot be used: " + loaded.result.problem().message());
    if (!video) return false;  // startVideo() said why
    if (!windowMade) return fail(platform::kExitFailed, windowMade.problem().message());

    library_ = std::move(loaded.result.value());
    // Read when the sound device opens and when the screen saver is held off, both after this.
    SDL_SetHint(SDL_HINT_APP_NAME, library_->title.empty() ? platform::kUntitledWindow : library_->title.c_str());
    app_ = std::make_unique<platform::SdlApp>(*library_, registry_, options_);
    app_->setNotices(notice_);
    if (auto opened = app_->open(std::move(window)); !opened)
        return fail(platform::kExitFailed, opened.problem().message());
    times_.firstFrame = app_->firstPresented();
    times_.opened = Clock::now();
    return true;
}

// Whether SDL's video runs on a display someone looks at, not on its offscreen or dummy driver.
static bool onADisplay() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return !driver.empty() && driver != "offscreen" && driver != "dummy";
}

void CourseStart::showError() const {
    if (status_ == 0 || !videoStarted_ || std::getenv("SDL_VIDEODRIVER") || !onADisplay()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "The course cannot start", error_.c_str(), nullptr);
}

bool CourseStart::startVideo() {
    // SDL holds the screen saver off as its video starts, under the application's name, which
    // comes with the course; SdlApp::open holds it off once the name is known.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    SDL_ResetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER);
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (!started) {
        if (!named) return fail(platform::kExitNoDisplay, std::string("no display to open a window on (") + SDL_GetError() + ")");
        return fail(platform::kExitFailed, std::string("the video driver '") + named +
                                               "' named by SDL_VIDEODRIVER cannot start: " + SDL_GetError());
    }
    videoStarted_ = true;
    // SDL falls back to its offscreen driver when it finds no display; a course nobody can
    // see is no better than none.
    if (!named && !onADisplay()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return fail(platform::kExitNoDisplay, std::string("no display to open a window on (SDL found only its '") +
                                                  (driver ? driver : "") + "' video driver)");
    }
    return true;
}

}  // namespace desktop
