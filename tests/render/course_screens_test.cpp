// The compiled course as the renderer draws it, at the design size and at 1920 x 1080: the
// volume thumb shows its own fill, and the About text lies wholly inside its card.
#include <gtest/gtest.h>
#include <SDL.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bundle/bundle.h"
#include "course/register.h"
#include "platform/headless/headless.h"
#include "platform/sdl/screenshot.h"

namespace {

const std::pair<int, int> kSizes[] = {{1280, 720}, {1920, 1080}};

std::unique_ptr<engine::Library> loadCourse() {
    auto loaded = bundle::load(COURSE_BUNDLE);
    if (!loaded) {
        ADD_FAILURE() << loaded.problem().message();
        return nullptr;
    }
    return std::move(loaded.value());
}

const engine::LogicRegistry& registry() {
    static engine::LogicRegistry r = [] {
        engine::LogicRegistry reg;
        course::registerAll(reg);
        return reg;
    }();
    return r;
}

class CourseScreens : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    static std::vector<unsigned char> draw(const engine::Engine& e, const engine::Library& lib, int w, int h) {
        auto rgba = platform::renderPixels(e, lib, w, h);
        if (!rgba) {
            ADD_FAILURE() << rgba.problem().message();
            return {};
        }
        return std::move(rgba.value());
    }
};

engine::Clip* findBySymbol(engine::Clip& c, const std::string& symbol) {
    if (c.symbol().name == symbol) return &c;
    for (const auto& child : c.children())
        if (engine::Clip* found = findBySymbol(*child, symbol)) return found;
    return nullptr;
}

// Opens the course and plays its opening to the finished main screen.
void openCourse(platform::headless::Host& host) {
    host.start();
    for (int i = 0; i < 400 && host.engine().root()->playing(); ++i) host.tick();
}

void clickCentre(engine::Engine& e, const std::string& path) {
    engine::Clip* c = e.find(path);
    ASSERT_NE(c, nullptr) << path;
    e.pointerMove(e.bounds(*c).centre());
    e.pointerDown();
    e.pointerUp();
}

TEST_F(CourseScreens, VolumeThumbShowsItsFillNotItsOutline) {
    auto lib = loadCourse();
    ASSERT_TRUE(lib);
    platform::headless::Host host(*lib, registry());
    openCourse(host);
    engine::Clip* volume = findBySymbol(*host.engine().root(), "Symbol179_72");
    ASSERT_NE(volume, nullptr);
    engine::Clip* slider = volume->child("sc");
    ASSERT_TRUE(slider && slider->slider());
    const engine::ShapeDef& thumb = slider->symbol().slider.thumb.at(0).shape;
    const engine::Point centre = slider->worldMatrix().apply({slider->slider()->thumbX(), 0});
    for (auto [w, h] : kSizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto rgba = draw(host.engine(), *lib, w, h);
        // The thumb's middle, and a point halfway to its edge, both inside the outline.
        for (float dx : {0.0f, thumb.box.w / 4}) {
            const int x = int(std::lround((centre.x + dx) * float(w) / float(lib->width)));
            const int y = int(std::lround(centre.y * float(h) / float(lib->height)));
            const unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            EXPECT_NEAR(p[0], thumb.fill.r, 2) << "at " << x << "," << y;
            EXPECT_NEAR(p[1], thumb.fill.g, 2);
            EXPECT_NEAR(p[2], thumb.fill.b, 2);
        }
    }
}

// Compares two renders of the same screen: how many pixels differ, and how many of those lie
// outside `box` (design units) shrunk by `margin`.
struct Difference {
    int changed = 0, outside = 0;
};
Difference difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w, int h,
                      const engine::Library& lib, engine::Rect box, float margin) {
    const float sx = float(w) / float(lib.width), sy = float(h) / float(lib.height);
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
            ++d.changed;
            const float dx = (float(x) + 0.5f) / sx, dy = (float(y) + 0.5f) / sy;
            if (dx < box.x + margin || dx > box.x + box.w - margin || dy < box.y + margin || dy > box.y + box.h - margin)
                ++d.outside;
        }
    return d;
}

// Every pixel the About text changes lies inside the card, clear of its rounded edge.
TEST_F(CourseScreens, AboutTextLiesInsideItsCard) {
    auto lib = loadCourse(), withoutText = loadCourse();
    ASSERT_TRUE(lib && withoutText);
    // The card's longest text is the About text; the second course draws the card without it.
    engine::Symbol& card = withoutText->symbols.at("about_card");
    engine::Placement* about = nullptr;
    for (auto& p : card.placements)
        if (p.kind == engine::Placement::Kind::Text && (!about || p.text.text.size() > about->text.text.size())) about = &p;
    ASSERT_TRUE(about && about->text.text.size() > 200);
    about->text.text.clear();

    platform::headless::Host host(*lib, registry()), bare(*withoutText, registry());
    for (platform::headless::Host* h : {&host, &bare}) {
        openCourse(*h);
        clickCentre(h->engine(), "about");
        for (int i = 0; i < 40 && h->engine().find("aboutt")->currentFrame() != 17; ++i) h->tick();
        ASSERT_EQ(h->engine().find("aboutt")->currentFrame(), 17);
    }
    const engine::Rect box = host.engine().bounds(*host.engine().find("aboutt/exitt2"));
    const float margin = 16;  // the card's corner radius keeps text off its rounded edge
    for (auto [w, h] : kSizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto a = draw(host.engine(), *lib, w, h), b = draw(bare.engine(), *withoutText, w, h);
        Difference d = difference(a, b, w, h, *lib, box, margin);
        EXPECT_GT(d.changed, 1000);  // the text is drawn at all
        EXPECT_EQ(d.outside, 0);
    }
}

// An entry longer than the quiz's answer field stays inside the field, clear of its border,
// and the Check and Show answer controls beside it are drawn as before.
TEST_F(CourseScreens, ALongQuizEntryStaysInsideItsField) {
    auto lib = loadCourse();
    ASSERT_TRUE(lib);
    platform::headless::Host typed(*lib, registry()), empty(*lib, registry());
    for (platform::headless::Host* h : {&typed, &empty}) {
        openCourse(*h);
        clickCentre(h->engine(), "quizee");
        h->tick(30);
        clickCentre(h->engine(), "quizehome/levelqiz/input_txt1");
    }
    typed.engine().textInput("a much longer answer than this field has room for, typed on and on and on");
    empty.engine().textInput("");
    engine::Clip* field = typed.engine().find("quizehome/levelqiz/input_txt1");
    ASSERT_NE(field, nullptr);
    const engine::Rect box = typed.engine().bounds(*field);
    for (auto [w, h] : kSizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Difference d = difference(draw(typed.engine(), *lib, w, h), draw(empty.engine(), *lib, w, h), w, h, *lib, box, 4);
        EXPECT_GT(d.changed, 1000);
        EXPECT_EQ(d.outside, 0);  // nothing beyond the field, nor within 4 units of its border
    }
}

}  // namespace
