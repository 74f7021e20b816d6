// Atlases become textures when a frame first draws from them, and an atlas the screen has left
// is let go after a while and comes back, with the same pixels, when it is drawn again.
#include <gtest/gtest.h>
#include <SDL.h>

#include <array>
#include <atomic>

#include "fixture.h"
#include "platform/sdl/gl_window.h"
#include "render/atlas_textures.h"
#include "render/renderer.h"

namespace {

// One colour all over, counting how often it is decoded.
class Solid : public engine::ImageSource {
public:
    explicit Solid(std::array<unsigned char, 4> rgba) : rgba_(rgba) {}
    engine::Result<std::vector<engine::Image>> decode() const override {
        ++decodes;
        engine::Image image{8, 8, {}};
        for (int i = 0; i < 64; ++i) image.rgba.insert(image.rgba.end(), rgba_.begin(), rgba_.end());
        return std::vector<engine::Image>{image};
    }
    mutable std::atomic<int> decodes = 0;

private:
    std::array<unsigned char, 4> rgba_;
};

class AtlasTextures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        auto made = window_.create("atlases", 320, 180, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(made) << made.problem().message();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // A red picture from atlas 0 at the left and a blue one from atlas 1 at the right; the
    // third atlas no picture uses.
    std::unique_ptr<engine::Library> twoPictures() {
        fixture::Builder b;
        const std::array<unsigned char, 4> colours[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
        for (const auto& c : colours) {
            sources_.push_back(std::make_shared<Solid>(c));
            b.lib.atlases.push_back({"atlas.png", 8, 8, 1, sources_.back()});
        }
        const char* names[] = {"red", "blue"};
        for (int i = 0; i < 2; ++i) {
            b.lib.bitmaps[names[i]] = {names[i], i, 0, 0, 8, 8};
            engine::Placement picture;
            picture.kind = engine::Placement::Kind::Bitmap;
            picture.bitmap = {names[i], {0, 0, 640, 720}};
            b.child(names[i], 640.0f * float(i), 0, picture);
        }
        return b.finish();
    }
    int decodes(size_t atlas) const { return sources_[atlas]->decodes; }
    // The colour at (x, y) of the output after drawing `list`.
    std::array<int, 3> drawnAt(render::Renderer& r, const engine::DisplayList& list, int x, int y) {
        r.draw(list);
        const auto rgba = r.readPixels();
        const unsigned char* p = &rgba[(size_t(y) * 320 + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    platform::GlWindow window_;
    engine::NullServices services_;
    engine::LogicRegistry registry_;
    std::vector<std::shared_ptr<Solid>> sources_;
};

TEST_F(AtlasTextures, OnlyThoseDrawnAreHeldAndALeftOneComesBackWhenDrawnAgain) {
    auto lib = twoPictures();
    engine::Engine engine(*lib, registry_, services_);
    engine.start();
    engine.find("blue")->setVisible(false);
    render::Renderer renderer;
    auto ready = renderer.init(*lib);
    ASSERT_TRUE(ready) << ready.problem().message();
    renderer.setOutputSize(320, 180);
    EXPECT_EQ(renderer.heldAtlases(), 0u) << "nothing is uploaded before a frame draws from it";

    EXPECT_EQ(drawnAt(renderer, engine.displayList(), 80, 90), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(renderer.heldAtlases(), 1u);
    EXPECT_EQ(decodes(0), 1);
    EXPECT_EQ(decodes(1), 0) << "a hidden picture's atlas is not decoded";

    // The red picture stays on screen unchanged: the canvas keeps it and no frame draws it
    // again, yet it is kept, being shown. The blue one, once drawn and then hidden, is let go.
    engine.find("blue")->setVisible(true);
    EXPECT_EQ(drawnAt(renderer, engine.displayList(), 240, 90), (std::array<int, 3>{0, 0, 255}));
    engine.find("blue")->setVisible(false);
    for (int64_t i = 0; i < 2 * render::AtlasTextures::kKeptFrames; ++i) renderer.draw(engine.displayList());
    EXPECT_EQ(renderer.heldAtlases(), 1u);
    EXPECT_EQ(decodes(0), 1) << "the shown atlas was never let go";

    engine.find("blue")->setVisible(true);
    EXPECT_EQ(drawnAt(renderer, engine.displayList(), 240, 90), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(decodes(1), 2) << "decoded again when drawn again";
    EXPECT_EQ(renderer.heldAtlases(), 2u);
    EXPECT_EQ(decodes(2), 0);
}

// A frame waiting to be shown has its atlases readied ahead, half an atlas a call (decoded,
// then uploaded), each once; the draw that shows it then decodes nothing.
TEST_F(AtlasTextures, AFrameStillToComeIsReadiedHalfAnAtlasACall) {
    auto lib = twoPictures();
    engine::Engine engine(*lib, registry_, services_);
    engine.start();
    render::Renderer renderer;
    auto ready = renderer.init(*lib);
    ASSERT_TRUE(ready) << ready.problem().message();
    renderer.setOutputSize(320, 180);
    const engine::DisplayList coming = engine.displayList();

    EXPECT_TRUE(renderer.prepareAhead(coming));
    EXPECT_EQ(decodes(0) + decodes(1), 1) << "one decoded at the first call";
    EXPECT_EQ(renderer.heldAtlases(), 0u) << "and not yet handed to the driver";
    EXPECT_TRUE(renderer.prepareAhead(coming));
    EXPECT_EQ(renderer.heldAtlases(), 1u);
    EXPECT_TRUE(renderer.prepareAhead(coming));
    EXPECT_TRUE(renderer.prepareAhead(coming));
    EXPECT_EQ(renderer.heldAtlases(), 2u);
    EXPECT_FALSE(renderer.prepareAhead(coming)) << "nothing left to ready";

    EXPECT_EQ(drawnAt(renderer, coming, 80, 90), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(drawnAt(renderer, coming, 240, 90), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(decodes(0), 1);
    EXPECT_EQ(decodes(1), 1);
    EXPECT_EQ(decodes(2), 0) << "an atlas no picture of the frame uses is left alone";
}

}  // namespace
