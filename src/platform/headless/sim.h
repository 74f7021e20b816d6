// course-sim's interpreter: one command a line, one JSON object a line for each query.
//
// The simulator drives the application headless: it loads a bundle, binds the course's logic,
// and moves the virtual clock, the pointer and the keyboard as a learner would. Pointer
// commands go through the engine's real hit testing, so a hidden or covered control is not
// reached. A command that cannot be done returns a problem, which prints as
// {"error": "line N: ..."}, and the run goes on.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "platform/headless/driver.h"

namespace sim {

class Simulator {
public:
    // Renders the current frame into a PNG of width x height pixels (0 x 0: the design size);
    // set by a build that has a renderer.
    using ScreenshotFn = std::function<engine::Status(engine::Engine&, const std::string& file, int width, int height)>;

    Simulator(const engine::Library& library, const engine::LogicRegistry& registry, std::ostream& out);
    void setScreenshot(ScreenshotFn fn) { screenshot_ = std::move(fn); }

    // Runs one script line; returns false if it was an error (already printed).
    bool runLine(const std::string& line, int lineNumber);
    // Runs every line of a stream; returns the number of errors.
    int runScript(std::istream& in);
    // Whether a script holds an `audio` command, which needs all the sound mixed since start.
    static bool asksForAudio(const std::string& script);

    platform::headless::Host& host() { return host_; }

private:
    using Args = std::vector<std::string>;
    using Handler = engine::Status (Simulator::*)(const Args& args, const std::string& rest);
    enum class Shape { Words, Rest, Value, ValueMax };
    struct Command {
        Handler handler;
        int minArgs;
        int maxArgs;
        const char* usage;
        Shape shape = Shape::Words;
    };
    static engine::Result<Args> arguments(const Command& cmd, const std::string& rest);
    static const std::map<std::string, Command>& commands();

    engine::Status runCommand(const std::string& line, const std::string& name, const std::string& rest);
    engine::Result<engine::Clip*> clipAt(const std::string& path);
    nlohmann::ordered_json state(const std::string& path);
    engine::Result<nlohmann::ordered_json> stateField(const std::string& path, const std::string& field);
    static nlohmann::ordered_json parseValue(const std::string& text);
    void print(const nlohmann::ordered_json& j);
    void pointAt(engine::Point p);

    engine::Status cmdTick(const Args&, const std::string&);
    engine::Status cmdTickUntil(const Args&, const std::string&);
    engine::Status cmdClick(const Args&, const std::string&);
    engine::Status cmdHover(const Args&, const std::string&);
    engine::Status cmdUnhover(const Args&, const std::string&);
    engine::Status cmdPoint(const Args&, const std::string&);
    engine::Status cmdDown(const Args&, const std::string&);
    engine::Status cmdUp(const Args&, const std::string&);
    engine::Status cmdKey(const Args&, const std::string&);
    engine::Status cmdRing(const Args&, const std::string&);
    engine::Status cmdFocus(const Args&, const std::string&);
    engine::Status cmdType(const Args&, const std::string&);
    engine::Status cmdDrag(const Args&, const std::string&);
    engine::Status cmdActivate(const Args&, const std::string&);
    engine::Status cmdDeactivate(const Args&, const std::string&);
    engine::Status cmdPermission(const Args&, const std::string&);
    engine::Status cmdMic(const Args&, const std::string&);
    engine::Status cmdState(const Args&, const std::string&);
    engine::Status cmdExpect(const Args&, const std::string&);
    engine::Status cmdFields(const Args&, const std::string&);
    engine::Status cmdTree(const Args&, const std::string&);
    engine::Status cmdSound(const Args&, const std::string&);
    engine::Status cmdReading(const Args&, const std::string&);
    engine::Status cmdOpened(const Args&, const std::string&);
    engine::Status cmdExited(const Args&, const std::string&);
    engine::Status cmdAudio(const Args&, const std::string&);
    engine::Status cmdScreenshot(const Args&, const std::string&);

    platform::headless::Host host_;
    platform::headless::Driver driver_{host_};
    std::ostream& out_;
    ScreenshotFn screenshot_;
};

// Turns \uXXXX escapes into UTF-8; everything else stays exactly as written.
std::string unescape(const std::string& text);

}  // namespace sim
