// Drawing again only where the picture changed gives the same pixels as drawing it whole, and
// redraws no more than the change covers.
#include <gtest/gtest.h>
#include <SDL.h>

#include <functional>

#include "fixture.h"
#include "platform/sdl/gl_window.h"
#include "render/renderer.h"

namespace {

struct Change {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::function<void(engine::Engine&)> apply;
    bool small;  // a change of a few items: less than the whole picture is drawn again
};

class PartialRedraw : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// Children are drawn in the order they are added, so the half transparent cover blends over what
// lies beneath. Redrawing box1 therefore means redrawing the background, the box and the cover, in
// that order and once each, or the blended pixels differ. box4 spans 840 to 990, clear of the
// cover, so hiding it uncovers only the background.
std::unique_ptr<engine::Library> screen() {
    fixture::Builder b;
    b.addFont();
    b.child("back", 0, 0, fixture::Builder::rect(1280, 720, {30, 40, 50, 255}));
    for (int i = 0; i < 6; ++i)
        b.child("box" + std::to_string(i), 40.0f + 200 * float(i), 100, fixture::Builder::rect(150, 150, {200, 120, 40, 255}));
    engine::Placement words;
    words.kind = engine::Placement::Kind::Text;
    words.text.text = "Good morning. Come in and sit down, please.";
    words.text.box = {0, 0, 900, 60};
    words.text.style.size = 32;
    words.text.style.color = {230, 240, 160, 255};
    b.child("line", 60, 400, words);
    b.child("cover", 100, 150, fixture::Builder::rect(300, 300, {10, 200, 90, 128}));  // over box0, box1, line
    return b.finish();
}

// Both renderers draw to the same window, so the pixels are read back before the other one can
// draw over them.
std::vector<unsigned char> drawn(render::Renderer& r, const engine::DisplayList& list, const platform::GlWindow& w) {
    w.makeCurrent();
    r.draw(list);
    return r.readPixels();
}

TEST_P(PartialRedraw, MatchesAWholeDraw) {
    auto lib = screen();
    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine(*lib, registry, services);
    engine.start();
    platform::GlWindow window;
    auto made = window.create("damage", 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(made) << made.problem().message();
    // `kept` carries its picture from frame to frame and may redraw part of it. `fresh` must not
    // draw before the comparison: having no earlier picture, it has to draw everything and so
    // gives the reference.
    render::Renderer kept, fresh;
    for (render::Renderer* r : {&kept, &fresh}) {
        auto ready = r->init(*lib);
        ASSERT_TRUE(ready) << ready.problem().message();
    }
    kept.setOutputSize(1280, 720);
    fresh.setOutputSize(1280, 720);
    drawn(kept, engine.displayList(), window);  // the first frame goes straight to the output
    drawn(kept, engine.displayList(), window);  // the picture as the canvas keeps it

    GetParam().apply(engine);
    const engine::DisplayList after = engine.displayList();
    const auto partial = drawn(kept, after, window);
    // Taken right after the partial draw, since another draw by `kept` would report its own area
    // instead.
    const engine::Rect area = kept.lastDamage();
    EXPECT_EQ(partial, drawn(fresh, after, window));
    // The whole picture is 1280 * 720 = 921600 square units. An area below that counts as small,
    // and the background change, which covers everything, must not be.
    EXPECT_EQ(area.w * area.h < 1280.0f * 720.0f, GetParam().small) << area.x << "," << area.y << " " << area.w << "x" << area.h;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartialRedraw,
    testing::Values(Change{"nothing", [](engine::Engine&) {}, true},
                    Change{"tint_under_a_cover", [](engine::Engine& e) { e.find("box1")->setTint({{0.5f, 1, 1, 1}, {0, 0, 0, 0}}); }, true},
                    Change{"hidden_box", [](engine::Engine& e) { e.find("box4")->setVisible(false); }, true},
                    Change{"text_faded", [](engine::Engine& e) { e.find("line")->setTint({{1, 1, 1, 0.5f}, {0, 0, 0, 0}}); }, true},
                    Change{"background", [](engine::Engine& e) { e.find("back")->setTint({{1, 1, 1, 1}, {40, 0, 0, 0}}); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
