// The desktop application's start, as the learner's program runs it and as the start-up
// benchmark measures it: one sequence, used by both.
//
// The course bundle loads on a worker thread while the main thread starts SDL's video and
// makes the window, its GL context and the renderer's shaders (about as long again, and none
// of it needs the course). The two meet, the window
// gets the course's title and icon and is shown, and the root clip's first frame is drawn and
// presented at once (each atlas it draws from decoded as it does); the sound device is opened
// after it.
//
// Whatever fails is reported in the order the program always had: a bundle that cannot be
// used first, then a missing display, then a window or context that cannot be made.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/sdl/app.h"

namespace desktop {

// When each stage of the start ended (the system clock, which a harness can stamp too).
struct StartTimes {
    using Clock = std::chrono::system_clock;
    Clock::time_point loaded;        // the bundle loaded, on the worker
    Clock::time_point windowMade;    // the window, its context and the shaders made
    Clock::time_point firstFrame;    // the first frame presented
    Clock::time_point opened;        // the sound device opened after it: the start is over
};

class CourseStart {
public:
    CourseStart(std::string bundle, platform::AppOptions options, const engine::LogicRegistry& registry);
    // Closes the application before SDL's video stops.
    ~CourseStart();
    CourseStart(const CourseStart&) = delete;
    CourseStart& operator=(const CourseStart&) = delete;

    // Where the application's notices go, from its first frame on; nowhere until set.
    void setNotices(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
    // Runs the sequence. True with the first frame on screen; false with the status to leave
    // with and what to say.
    bool run();

    platform::SdlApp& app() { return *app_; }
    const engine::Library& library() const { return *library_; }
    int status() const { return status_; }
    const std::string& error() const { return error_; }
    const StartTimes& times() const { return times_; }
    // After a failed run: says what error() says in a message box, for whoever started the
    // course from the desktop's menu and sees no standard error. Not without a display, nor
    // under a video driver the environment names (as tests and scripts run the program).
    void showError() const;

private:
    bool startVideo();
    bool fail(int status, std::string error);

    std::string bundle_;
    platform::AppOptions options_;
    const engine::LogicRegistry& registry_;
    std::function<void(const std::string&)> notice_ = [](const std::string&) {};
    bool videoStarted_ = false;
    std::unique_ptr<engine::Library> library_;
    std::unique_ptr<platform::SdlApp> app_;
    int status_ = 0;
    std::string error_;
    StartTimes times_;
};

}  // namespace desktop
