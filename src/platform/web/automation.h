// The page in automation mode: the course on course-sim's virtual clock. Scripts arrive
// through window.courseSim(script) and answer with the JSON lines course-sim prints for the
// same script; after each script the canvas shows the state it reached. Screenshots are drawn
// by the page's own WebGL renderer and written into the module's file system.
#pragma once

#include <sstream>
#include <string>

#include "render/renderer.h"
#include "platform/headless/sim.h"

namespace platform::web {

class Automation {
public:
    Automation(const engine::Library& library, const engine::LogicRegistry& registry);
    engine::Status start();
    // Runs the script's lines and returns what they printed.
    std::string run(const std::string& script);
    void resize(int pixelWidth, int pixelHeight);
    engine::Engine& engine() { return simulator_.host().engine(); }

private:
    engine::Status screenshot(engine::Engine& engine, const std::string& file, int width, int height);
    void show();

    const engine::Library* library_;
    std::ostringstream out_;
    sim::Simulator simulator_;
    render::Renderer renderer_;
    bool started_ = false;
    int outputWidth_ = 1, outputHeight_ = 1;
};

}  // namespace platform::web
