// The window: exact-fit scaling from the top-left for pixels and pointer alike, text typed
// through SDL's text input, and the back key.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>

#include "platform/sdl/app.h"
#include "render/fixture.h"

namespace {

struct Sdl {
    Sdl() { EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    ~Sdl() { SDL_Quit(); }
};

platform::AppOptions windowOf(int w, int h) {
    platform::AppOptions o;
    o.windowed = true;
    o.hidden = true;
    o.sound = false;
    o.width = w;
    o.height = h;
    return o;
}

void push(SDL_Event e) { SDL_PushEvent(&e); }

void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    push(e);
}

void key(SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.state = SDL_PRESSED;
    push(e);
}

void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    push(e);
}

std::array<int, 3> at(const std::vector<unsigned char>& rgba, int w, int x, int y) {
    const unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

// Four quadrants of the design area, each its own colour.
std::unique_ptr<engine::Library> quadrants() {
    fixture::Builder b;
    b.child("tl", 0, 0, fixture::Builder::rect(640, 360, {255, 0, 0, 255}));
    b.child("tr", 640, 0, fixture::Builder::rect(640, 360, {0, 255, 0, 255}));
    b.child("bl", 0, 360, fixture::Builder::rect(640, 360, {0, 0, 255, 255}));
    b.child("br", 640, 360, fixture::Builder::rect(640, 360, {0, 0, 0, 255}));
    return b.finish();
}

TEST(Window, ExactFitFromTheTopLeftAtTwoAspectRatios) {
    Sdl sdl;
    auto lib = quadrants();
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
    for (auto [w, h] : {std::pair{1000, 1000}, std::pair{2000, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::LogicRegistry registry;
        platform::SdlApp app(*lib, registry, windowOf(w, h));
        auto opened = app.open();
        ASSERT_TRUE(opened) << opened.problem().message();
        int pw = 0, ph = 0;
        auto rgba = app.readPixels(pw, ph);
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
        // Separate factors: the quadrant borders fall at half of each side, nothing is cut
        // off and no border shows.
        EXPECT_EQ(at(rgba, w, 0, 0), red);
        EXPECT_EQ(at(rgba, w, w / 2 - 1, h / 2 - 1), red);
        EXPECT_EQ(at(rgba, w, w / 2, h / 2 - 1), green);
        EXPECT_EQ(at(rgba, w, w - 1, 0), green);
        EXPECT_EQ(at(rgba, w, w / 2 - 1, h / 2), blue);
        EXPECT_EQ(at(rgba, w, 0, h - 1), blue);
        EXPECT_EQ(at(rgba, w, w / 2, h / 2), black);
        EXPECT_EQ(at(rgba, w, w - 1, h - 1), black);
        // The pointer maps back by the same factors.
        mouse(SDL_MOUSEMOTION, w / 4, h * 3 / 4);
        app.pass(false);
        EXPECT_FLOAT_EQ(app.engine().pointer().x, 320);
        EXPECT_FLOAT_EQ(app.engine().pointer().y, 540);
    }
}

std::unique_ptr<engine::Library> answerField() {
    fixture::Builder b;
    engine::Symbol& field = b.lib.symbols["answerField"];
    field.name = "answerField";
    field.kind = engine::Symbol::Kind::TextField;
    field.textField.box = {0, 0, 400, 40};
    field.textField.editable = true;
    field.textField.background = {255, 255, 255, 255};
    field.textField.border = {0, 0, 0, 255};
    b.place("answer", "answerField", 100, 100);
    return b.finish();
}

TEST(Window, TypingIntoAnEditableFieldKeepsTheTextExactly) {
    Sdl sdl;
    auto lib = answerField();
    engine::LogicRegistry registry;
    platform::SdlApp app(*lib, registry, windowOf(1920, 1080));  // 1.5 times: clicks are scaled too
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    mouse(SDL_MOUSEMOTION, 300, 180);
    mouse(SDL_MOUSEBUTTONDOWN, 300, 180);
    mouse(SDL_MOUSEBUTTONUP, 300, 180);
    app.pass(false);
    ASSERT_NE(app.engine().focused(), nullptr);
    EXPECT_TRUE(SDL_IsTextInputActive());

    text("It");
    text("x");
    key(SDLK_BACKSPACE);
    text("s");
    key(SDLK_LEFT);
    text("\u2019");  // the typographic apostrophe, three bytes of UTF-8
    key(SDLK_END);
    ASSERT_EQ(SDL_SetClipboardText(" fine"), 0) << SDL_GetError();
    key(SDLK_v, KMOD_LCTRL);
    app.pass(false);
    EXPECT_EQ(app.engine().focused()->textField()->text(), "It\u2019s fine");
}

// The window carries the course's name and never gets smaller than the course can be read at.
TEST(Window, TitleIsTheCoursesNameAndTheSizeHasAFloor) {
    Sdl sdl;
    auto lib = quadrants();
    lib->title = "Everyday English 3";
    engine::LogicRegistry registry;
    platform::SdlApp app(*lib, registry, windowOf(640, 360));
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    EXPECT_STREQ(SDL_GetWindowTitle(app.window()), "Everyday English 3");
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(app.window(), &w, &h);
    EXPECT_EQ(w, platform::kMinimumWidth);
    EXPECT_EQ(h, platform::kMinimumHeight);
    SDL_SetWindowSize(app.window(), 320, 180);
    SDL_GetWindowSize(app.window(), &w, &h);
    EXPECT_GE(w, platform::kMinimumWidth);
    EXPECT_GE(h, platform::kMinimumHeight);
}

// A logic class on the root that cancels the back key, as the course's root clip does.
class CancelsBack : public engine::Logic<CancelsBack> {
public:
    explicit CancelsBack(engine::Clip& c) : Logic(c) {
        engine().keyHandlers().add(this, "onKey", [](engine::KeyEvent& e) {
            if (e.key == engine::Key::Back) e.preventDefault();
        });
    }
};

TEST(Window, BackKeyLeavesUnlessItsDefaultIsCancelled) {
    Sdl sdl;
    auto lib = quadrants();
    for (bool cancel : {true, false}) {
        engine::LogicRegistry registry;
        if (cancel) registry.add<CancelsBack>("root");
        platform::SdlApp app(*lib, registry, windowOf(320, 180));
        auto opened = app.open();
        ASSERT_TRUE(opened) << opened.problem().message();
        key(SDLK_AC_BACK);
        app.pass(false);
        EXPECT_EQ(app.leaving(), !cancel) << (cancel ? "cancelled" : "not cancelled");
    }
}

// F11 is the desktop's own: it enters full screen and leaves it, and Escape, which no panel
// needs, leaves it too; the course never hears F11.
TEST(Window, F11TogglesFullScreenAndEscapeLeavesIt) {
    Sdl sdl;
    auto lib = quadrants();
    engine::LogicRegistry registry;
    platform::SdlApp app(*lib, registry, windowOf(320, 180));
    auto opened = app.open();
    ASSERT_TRUE(opened) << opened.problem().message();
    auto fullScreen = [&] { return (SDL_GetWindowFlags(app.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    ASSERT_FALSE(fullScreen());
    key(SDLK_F11);
    app.pass(false);
    EXPECT_TRUE(fullScreen());
    key(SDLK_F11);
    app.pass(false);
    EXPECT_FALSE(fullScreen());
    key(SDLK_F11);
    key(SDLK_ESCAPE);
    app.pass(false);
    EXPECT_FALSE(fullScreen());
    EXPECT_FALSE(app.leaving());
}

}  // namespace
