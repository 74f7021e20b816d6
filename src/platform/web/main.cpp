// The module's entry points, called by the page (web/page.js). The page hands over the files
// of the bundle the first screens need (course_file_room) and names those still to come
// (course_expect_file), then calls course_load, course_start once the
// learner's first tap unlocked sound, and course_step on every animation frame; its event
// handlers call the rest. In automation mode (`?automation`) there is no loop: course_sim runs
// scripts on the virtual clock.
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app.h"
#include "automation.h"
#include "finger.h"
#include "bundle/bundle.h"
#include "course/register.h"
#include "platform/headless/clip_state.h"

namespace {

using platform::web::PageEvent;

struct Page {
    std::shared_ptr<bundle::MemoryReader> files = std::make_shared<bundle::MemoryReader>();
    std::unique_ptr<engine::Library> library;
    engine::LogicRegistry registry;
    std::unique_ptr<platform::web::WebApp> app;
    std::unique_ptr<platform::web::Automation> automation;
    std::string error;
    std::string answer;  // the last string handed to the page; lives until the next call
};

Page& page() {
    static Page p;
    return p;
}

// WebGL 1 on the page's canvas, without the extras the renderer does not use. The page made it
// already, by the same attributes, while it fetched the course (web/page.js).
engine::Status createContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    // The renderer uses WebGL 1 alone: asking for every extension the browser offers took a
    // seventh of a second on a slow phone before the first frame.
    attributes.enableExtensionsByDefault = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#course", &attributes);
    if (context <= 0) return engine::Problem{.what = "this browser offers no WebGL 1 context on the page's canvas"};
    emscripten_webgl_make_context_current(context);
    return engine::Done{};
}

const char* hand(std::string text) {
    page().answer = std::move(text);
    return page().answer.c_str();
}

bool deliver(PageEvent event) { return page().app && page().app->deliver(std::move(event)); }

}  // namespace

extern "C" {

// Room for one file of the bundle, by the name the manifest gives it, which the page fills at
// once: the file's bytes go straight to where the bundle keeps them. Also for a file that
// arrives while the course runs.
EMSCRIPTEN_KEEPALIVE unsigned char* course_file_room(const char* name, int length) {
    return page().files->room(name, size_t(std::max(0, length)));
}

// Room for a file of the bundle that the page fills as its body streams in, a piece at a time
// (the page keeps no whole copy of it): the file is still on its way until course_file_filled.
EMSCRIPTEN_KEEPALIVE unsigned char* course_file_stream(const char* name, int length) {
    return page().files->roomToFill(name, size_t(std::max(0, length)));
}
EMSCRIPTEN_KEEPALIVE void course_file_filled(const char* name) { page().files->filled(name); }

// A file of the bundle that follows later (course_file_room): the course loads and starts
// without it, and waits for it where it needs it.
EMSCRIPTEN_KEEPALIVE void course_expect_file(const char* name) { page().files->expect(name); }

// Loads the bundle handed over and sets up the engine on the canvas. Returns 1, or 0 with
// the reason in course_error().
EMSCRIPTEN_KEEPALIVE int course_load(int automation) {
    Page& p = page();
    course::registerAll(p.registry);
    // The page shows the icons of its app manifest: the bundle's icon is checked, not decoded.
    auto loaded = bundle::load(p.files, p.registry, {.icon = false});
    if (!loaded) {
        p.error = loaded.problem().message();
        return 0;
    }
    p.library = std::move(loaded.value());
    if (auto made = createContext(); !made) {
        p.error = made.problem().message();
        return 0;
    }
    if (automation) p.automation = std::make_unique<platform::web::Automation>(*p.library, p.registry);
    else p.app = std::make_unique<platform::web::WebApp>(*p.library, p.registry);
    // The browser's console is where a page's notices go.
    if (p.app) p.app->setNotices([](const std::string& text) { std::cerr << "course: " << text << '\n'; });
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* course_error() { return page().error.c_str(); }

EMSCRIPTEN_KEEPALIVE int course_start() {
    Page& p = page();
    const engine::Status started = p.automation ? p.automation->start()
                                   : p.app      ? p.app->start()
                                                : engine::Problem{};
    if (started) return 1;
    p.error = started.problem().message();
    if (p.error.empty()) p.error = "the course was not loaded";
    return 0;
}

// One animation frame; 0 once the course has ended. The sounds' word timings follow the first
// frame (only the read-along needs them) and are read in the first frame after they came.
EMSCRIPTEN_KEEPALIVE int course_step() {
    Page& p = page();
    if (!p.app) return 0;
    if (!p.library->wordsToCome.empty() && !p.files->pending(p.library->wordsToCome)) {
        if (auto read = bundle::loadWords(*p.library, p.files); !read)
            std::cerr << "course: no read-along: " << read.problem().message() << '\n';
    }
    return p.app->step() ? 1 : 0;
}

// A touch gives the finger's reach around its point (stage fractions); a mouse gives 0.
EMSCRIPTEN_KEEPALIVE void course_pointer(int phase, float fx, float fy, float reachX, float reachY) {
    deliver({.kind = PageEvent::Kind::Pointer, .phase = platform::web::PointerPhase(phase), .fx = fx, .fy = fy,
             .reachX = reachX, .reachY = reachY});
}

// Where a touch at (fx, fy) with that reach lands: the instance path of the control it reaches,
// or "" (for measuring the controls' areas under a finger).
EMSCRIPTEN_KEEPALIVE const char* course_touch_target(float fx, float fy, float reachX, float reachY) {
    Page& p = page();
    if (!p.app) return hand("");
    engine::Engine& e = p.app->engine();
    const float w = float(p.library->width), h = float(p.library->height);
    const engine::Point at = platform::web::fingerReach(e, {fx * w, fy * h}, {reachX * w, reachY * h});
    const engine::Clip* control = platform::web::controlAt(e, at);
    return hand(control ? control->path() : "");
}

// Returns 1 when the logic cancelled the key's default action.
EMSCRIPTEN_KEEPALIVE int course_key(const char* key, int shift) {
    return deliver({.kind = PageEvent::Kind::Key, .text = key, .flag = shift != 0}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void course_text(const char* utf8) { deliver({.kind = PageEvent::Kind::Text, .text = utf8}); }

EMSCRIPTEN_KEEPALIVE void course_active(int active) {
    deliver({.kind = PageEvent::Kind::Active, .flag = active != 0});
}

EMSCRIPTEN_KEEPALIVE void course_resize(int pixelWidth, int pixelHeight) {
    Page& p = page();
    if (p.app) p.app->resize(pixelWidth, pixelHeight);
    if (p.automation) p.automation->resize(pixelWidth, pixelHeight);
}

EMSCRIPTEN_KEEPALIVE const char* course_sim(const char* script) {
    Page& p = page();
    if (!p.automation) return hand("{\"error\": \"the page is not in automation mode (add ?automation)\"}\n");
    return hand(p.automation->run(script));
}

// What a clip shows now, for checks from the page: {"path", "exists", "frame", "label",
// "playing", "visible", "bounds" (stage units), "text" (a field's)}.
EMSCRIPTEN_KEEPALIVE const char* course_inspect(const char* path) {
    Page& p = page();
    engine::Engine* e = p.app ? &p.app->engine() : p.automation ? &p.automation->engine() : nullptr;
    engine::Clip* clip = e ? e->find(path) : nullptr;
    nlohmann::ordered_json j = platform::headless::clipState(path, clip);
    if (clip) {
        const engine::Rect r = e->bounds(*clip);
        j["bounds"] = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
        if (const auto* field = clip->textField()) j["text"] = field->text();
    }
    return hand(j.dump());
}

// How many frames were drawn: 0 until the first frame is on the canvas.
EMSCRIPTEN_KEEPALIVE int course_drawn() { return page().app ? int(page().app->framesDrawn()) : 0; }

// For measurements: {"ticks", "drawn", "shownTick", "heardTick"} of the running course: the
// ticks run, the pictures drawn, the tick whose picture is on screen and the tick whose sound
// is being heard (0 without sound).
EMSCRIPTEN_KEEPALIVE const char* course_stats() {
    Page& p = page();
    if (!p.app) return hand("{}");
    return hand(nlohmann::ordered_json{{"ticks", p.app->engine().ticks()},
                                       {"drawn", p.app->framesDrawn()},
                                       {"shownTick", p.app->runner().shownTick()},
                                       {"heardTick", p.app->heardTick()}}
                    .dump());
}
}
