// The application's loop under measurement.
//   sdl_course_bench first-frame NS   demo bundle: open (first frame presented), exit
//   sdl_course_bench still SECONDS            a main screen that does not move
//   sdl_course_bench narration SECONDS        a clip playing a narration track all the while
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <iostream>

#include "bench_clock.h"
#include "bundle/bundle.h"
#include "platform/sdl/app.h"

namespace {

engine::Placement drawing(engine::Placement::Kind kind) {
    engine::Placement p;
    p.kind = kind;
    p.keys = {{1, engine::Pose{}}};
    return p;
}

// A screen of some twenty shapes and texts; with `narrate`, a root clip of `seconds` frames
// carrying one long tone as its narration.
std::unique_ptr<engine::Library> screen(bool narrate, int seconds) {
    auto lib = std::make_unique<engine::Library>();
    lib->rootSymbol = "root";
    engine::Symbol& root = lib->symbols["root"];
    root.name = "root";
    root.frameCount = narrate ? seconds * 24 + 24 : 1;
    for (int i = 0; i < 10; ++i) {
        engine::Placement box = drawing(engine::Placement::Kind::Shape);
        box.shape.kind = engine::ShapeDef::Kind::RoundRect;
        box.shape.box = {40.0f + float(i % 5) * 240, 80.0f + float(i / 5) * 300, 200, 240};
        box.shape.radius = 16;
        box.shape.fill = {70, 110, 150, 255};
        box.depth = i;
        box.to = root.frameCount;
        root.placements.push_back(box);
        engine::Placement text = drawing(engine::Placement::Kind::Text);
        text.text.text = "Line " + std::to_string(i) + ": what the learner reads while the voice speaks";
        text.text.box = {50.0f + float(i % 5) * 240, 90.0f + float(i / 5) * 300, 180, 220};
        text.text.style.size = 22;
        text.text.style.color = {255, 255, 255, 255};
        text.depth = 100 + i;
        text.to = root.frameCount;
        root.placements.push_back(text);
    }
    if (narrate) {
        std::vector<float> tone(size_t(seconds) * 44100);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * std::sin(float(i) * 0.0627f);
        lib->sounds["voice"] = {"voice", "voice.wav", std::make_shared<engine::PcmSource>(std::move(tone), 1)};
        root.sounds.push_back({"voice", 1});
    }
    if (std::string p = lib->link(); !p.empty()) std::cerr << p << "\n";
    return lib;
}

int runFor(const engine::Library& lib, int seconds) {
    engine::LogicRegistry registry;
    platform::AppOptions options;
    options.windowed = true;
    platform::SdlApp app(lib, registry, options);
    std::string error;
    if (!app.open(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const Uint64 end = SDL_GetTicks64() + Uint64(seconds) * 1000;
    while (!app.leaving() && SDL_GetTicks64() < end) app.pass(true);
    std::printf("ticks %lld presented %lld\n", (long long)app.engine().ticks(), (long long)app.presentedFrames());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    int code = 0;
    if (std::strcmp(argv[1], "first-frame") == 0) {
        bundle::LoadResult loaded = bundle::load(COURSE_DEMO_BUNDLE);
        if (!loaded.library) {
            std::cerr << loaded.error << "\n";
            return 1;
        }
        engine::LogicRegistry registry;
        platform::AppOptions options;
        options.windowed = true;
        platform::SdlApp app(*loaded.library, registry, options);
        std::string error;
        if (!app.open(error)) return 1;  // open() presents the first frame
        reportFirstFrame(argv[2]);
    } else {
        const bool narrate = std::strcmp(argv[1], "narration") == 0;
        const int seconds = std::atoi(argv[2]);
        auto lib = screen(narrate, seconds);
        code = runFor(*lib, seconds);
    }
    SDL_Quit();
    return code;
}
