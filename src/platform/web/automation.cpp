/*
 * Feeds script text to the simulator, returns what it printed, and redraws the canvas from the
 * engine's display list. Until start() succeeds, run() and resize() still do their work but show()
 * draws nothing. Screenshots borrow the same renderer at another output size.
 */
#include "automation.h"

#include "render/png.h"

namespace platform::web {

Automation::Automation(const engine::Library& library, const engine::LogicRegistry& registry)
    : library_(&library), simulator_(library, registry, out_) {
    // The callback captures this, so the object must keep its address while the simulator can call
    // it.
    simulator_.setScreenshot(
        [this](engine::Engine& e, const std::string& file, int w, int h) { return screenshot(e, file, w, h); });
}

engine::Status Automation::start() {
    if (auto ready = renderer_.init(*library_); !ready) return ready;
    started_ = true;
    show();
    return engine::Done{};
}

std::string Automation::run(const std::string& script) {
    out_.str("");
    std::istringstream in(script);
    simulator_.runScript(in);
    show();
    return out_.str();
}

void Automation::resize(int pixelWidth, int pixelHeight) {
    outputWidth_ = pixelWidth;
    outputHeight_ = pixelHeight;
    show();
}

void Automation::show() {
    if (!started_) return;
    renderer_.setOutputSize(outputWidth_, outputHeight_);
    renderer_.draw(engine().displayList());
}

engine::Status Automation::screenshot(engine::Engine& e, const std::string& file, int w, int h) {
    // At the size asked, or the design size, as the desktop's screenshots are; the canvas must
    // be at least that big (in automation mode the page makes it the design size).
    if (w <= 0 || h <= 0) {
        w = library_->width;
        h = library_->height;
    }
    // The size starts at 1 x 1, so larger screenshots are refused until resize() reports the real
    // canvas.
    if (outputWidth_ < w || outputHeight_ < h)
        return engine::Problem{.what = "screenshot: the canvas is " + std::to_string(outputWidth_) + " x " +
                                       std::to_string(outputHeight_) + ", smaller than the stage"};
    renderer_.setOutputSize(w, h);
    renderer_.draw(e.displayList());
    std::vector<unsigned char> rgba = renderer_.readPixels();
    // The pixels are already copied out, so the canvas can return to its own size before the file
    // is written.
    show();
    return render::writeOpaquePng(rgba, w, h, file);
}

}  // namespace platform::web
