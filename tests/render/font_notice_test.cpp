// A font whose tables open but whose glyphs cannot all be drawn (a damaged outline) draws gaps;
// the renderer says so once, naming the font's file, however often the text is drawn.
#include <gtest/gtest.h>
#include <SDL.h>

#include "fixture.h"
#include "platform/sdl/gl_window.h"
#include "render/renderer.h"

namespace {

TEST(FontNotice, AGlyphTheFontCannotDrawIsReportedOnceNamingTheFile) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    fixture::Builder b;
    auto bytes = bundle::FolderReader(FUZZ_CORPUS).read("font/glyph-of-huge-extent.ttf");
    ASSERT_TRUE(bytes) << bytes.problem().message();
    b.lib.fonts["body"] = {"body", "fonts/damaged.ttf", std::make_shared<const bundle::Bytes>(bytes.value())};
    const engine::Placement words = fixture::Builder::text("AVAWAY To. \xc3\xa9", 900, 60, 24, "body");
    b.child("line", 20, 20, words);
    b.child("again", 20, 200, words);
    auto lib = b.finish();
    fixture::Started started(*lib);
    {
        platform::GlWindow window;
        auto made = window.create("font", 1280, 720, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(made) << made.problem().message();
        render::Renderer r;
        std::vector<std::string> notices;
        r.setNotices([&](const std::string& what) { notices.push_back(what); });
        auto ready = r.init(*lib);
        ASSERT_TRUE(ready) << ready.problem().message();
        r.setOutputSize(1280, 720);
        window.makeCurrent();
        for (int i = 0; i < 3; ++i) r.draw(started.engine.displayList());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("fonts/damaged.ttf"), std::string::npos) << notices[0];
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
