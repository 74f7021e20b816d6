// Drives the compiled course headless, as a learner would: clicks go through real hit testing
// at the centre of what a control draws, so a hidden or covered control is not reached.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "bundle/bundle.h"
#include "course/register.h"
#include "platform/headless/driver.h"

namespace course_test {

inline const engine::LogicRegistry& courseRegistry() {
    static engine::LogicRegistry r = [] {
        engine::LogicRegistry reg;
        course::registerAll(reg);
        return reg;
    }();
    return r;
}

// The bundle is loaded once for all tests, as the programs load it; each test gets a fresh
// engine on it.
inline const engine::Library& courseLibrary() {
    static std::unique_ptr<engine::Library> library = [] {
        auto loaded = bundle::load(COURSE_BUNDLE, courseRegistry());
        if (!loaded) {
            ADD_FAILURE() << loaded.problem().message();
            return std::unique_ptr<engine::Library>();
        }
        return std::move(loaded.value());
    }();
    if (!library) throw std::runtime_error("the compiled course does not load");
    return *library;
}

// Whether the course's hosts are paced by the headless backend's sound device, as a desktop's
// are, rather than by the clock alone: ctest runs a set of the course tests both ways, the
// second with COURSE_TEST_PACING=device in the environment.
inline bool pacedByDevice() {
    const char* pacing = std::getenv("COURSE_TEST_PACING");
    return pacing && std::string(pacing) == "device";
}

class Course {
public:
    Course() : host_(courseLibrary(), registry()) {
        host_.keepAudio(true);
        if (pacedByDevice()) host_.paceByDevice();
        host_.start();
    }

    static const engine::LogicRegistry& registry() { return courseRegistry(); }

    platform::headless::Host& host() { return host_; }
    engine::Engine& engine() { return host_.engine(); }
    platform::headless::Services& services() { return host_.services(); }

    // Plays the opening up to the frame on which the root clip stops.
    void open() { tickUntil([&] { return !clip("/").playing(); }, 400, "the root clip stops"); }

    engine::Clip& clip(const std::string& path) {
        engine::Clip* c = driver_.find(path);
        if (!c) throw std::runtime_error("no clip at " + path);
        return *c;
    }
    bool exists(const std::string& path) { return engine().find(path) != nullptr; }
    int frame(const std::string& path) { return clip(path).currentFrame(); }
    std::string label(const std::string& path) { return clip(path).currentLabel(); }
    bool playing(const std::string& path) { return clip(path).playing(); }

    // Presses and releases the pointer at the centre of what the clip draws. Returns whether
    // the pointer was over the clip (or something inside it) at that point.
    bool click(const std::string& path) {
        clip(path);
        return driver_.click(path) == platform::headless::Click::Reached;
    }
    void clickTimes(const std::string& path, int n) {
        for (int i = 0; i < n; ++i) EXPECT_TRUE(click(path)) << path << " is covered";
    }

    void tick(int n = 1) { host_.tick(n); }
    // Ticks until `done` holds; fails the test (and returns the ticks spent) after `max`.
    template <class Done>
    int tickUntil(Done done, int max, const std::string& what) {
        if (auto ticks = driver_.tickUntil(done, max)) return *ticks;
        ADD_FAILURE() << "after " << max << " ticks: not yet " << what;
        return max;
    }
    int tickUntilFrame(const std::string& path, int f, int max) {
        return tickUntil([&] { return frame(path) == f; }, max, path + " on frame " + std::to_string(f));
    }
    // The narration tracks sounding in the last tick.
    std::vector<std::string> sounding() {
        std::vector<std::string> out;
        for (const auto& [path, frame] : engine().soundingStreams()) out.push_back(path);
        return out;
    }
    bool sounds(const std::string& path) {
        auto s = sounding();
        return std::find(s.begin(), s.end(), path) != s.end();
    }

    // Chooses lesson k in the lesson menu.
    void chooseLesson(int k) { EXPECT_TRUE(click("l1/lesson" + std::to_string(k))) << "lesson " << k << " is covered"; }
    // Steps the delay setting until `timerr` stands on `label` (shows the arrows first).
    void setDelay(const std::string& label);

private:
    platform::headless::Host host_;
    platform::headless::Driver driver_{host_};
};

inline void Course::setDelay(const std::string& want) {
    if (!clip("movieClip_5").visible()) EXPECT_TRUE(click("clock"));
    for (int i = 0; i < 8 && label("timerr") != want; ++i) {
        bool forward = label("timerr") < want;  // "t1" < "t2" < "t3" < "t4"
        EXPECT_TRUE(click(forward ? "movieClip_5" : "movieClip_6"));
    }
    EXPECT_EQ(label("timerr"), want);
}

}  // namespace course_test
