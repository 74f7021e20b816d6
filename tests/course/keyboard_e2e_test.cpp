// The keyboard on the compiled course, driven through course-sim's script commands: every
// shortcut gives the logic exactly what a click on its control gives, the focus ring walks the
// controls on screen, and nothing unseen takes the pointer.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "course/register.h"
#include "course_sim.h"

using course_test::Sim;
using nlohmann::json;

namespace {

const char* const kOpening = "tick 210\n";

struct ShortcutCase {
    const char* name;
    const char* setUp;   // script that brings the course where the key matters
    const char* key;     // the key pressed ...
    const char* click;   // ... and the control a pointer would click instead
    const char* expect;  // what the logic did, checked on the key's run
};

const ShortcutCase kShortcuts[] = {
    {"right steps to the next line", "click l1/lesson2\ntick 5\n", "right", "nextb", "expect txtcon frame 29"},
    {"left steps to the previous line", "click l1/lesson2\ntick 5\n", "left", "prevb", "expect txtcon frame 27"},
    {"space pauses a speaking line", "click l1/lesson1\ntick 5\n", "space", "puseb", "expect mysound playing false"},
    {"space plays when nothing speaks", "", "space", "playb", "expect mysound playing true"},
    {"escape closes the About panel", "click about\ntick 30\n", "escape", "aboutt/exitt3",
     "tick 20\nexpect aboutt frame 1"},
    {"escape closes the quiz", "click quizee\ntick 30\n", "escape", "quizehome/exitt3", "tick 20\nexpect quizehome frame 2"},
    {"escape closes the recorder", "click record\ntick 30\n", "escape", "Recordd/exitt2", "tick 20\nexpect Recordd frame 1"},
    {"escape closes the vocabulary page", "click vocabulary\ntick 40\n", "escape", "voc/exitt",
     "tick 40\nexpect voc playing false"},
    {"escape closes an open grammar topic first", "click a1\ntick 380\nclick grammar/grammer/movieClip_6/but6/button_6\ntick 30\n",
     "escape", "grammar/grammer/movieClip_6/movieClip_7", "tick 30\nexpect grammar/grammer/movieClip_6 label g1\n"
     "expect grammar/grammer frame 365"},
    {"escape then leaves the grammar board", "click a1\ntick 380\n", "escape", "grammar/grammer/exitholder/exitg",
     "tick 5\nexpect grammar/grammer frame 1"},
    {"enter in a quiz field checks its item", "click quizee\ntick 30\nfocus quizehome/levelqiz/input_txt1\ntype leaves\n",
     "enter", "quizehome/levelqiz/s1", "expect quizehome/levelqiz/ansewer label c"},
    {"enter checks a wrong entry too", "click quizee\ntick 30\nfocus quizehome/levelqiz/input_txt1\ntype leave\n", "enter",
     "quizehome/levelqiz/s1", "expect quizehome/levelqiz/ansewer label w"},
};

TEST(KeyboardShortcuts, EachIsAClickOfItsControl) {
    for (const ShortcutCase& c : kShortcuts) {
        SCOPED_TRACE(c.name);
        Sim byKey, byClick;
        const std::string setUp = std::string(kOpening) + c.setUp;
        byKey.run(setUp + "key " + c.key + "\n" + c.expect);
        byClick.run(setUp + "click " + c.click + "\n" + c.expect);
        EXPECT_EQ(byKey.outcome(), byClick.outcome());
    }
}

TEST(KeyboardShortcuts, ANeedlessKeyIsLeftToThePlatform) {
    Sim s;
    s.run(kOpening);
    // Nothing is open: Escape is the platform's (it leaves full screen).
    EXPECT_FALSE(s.engine().keyDown({engine::Key::Escape}));
    // A covered control takes no shortcut: with the quiz open, Right does not step the line.
    s.run("click l1/lesson2\ntick 5\nclick quizee\ntick 30\nkey right\nexpect txtcon frame 28");
    // Typing in a field: Space and the arrows edit the text, they click nothing.
    s.run("focus quizehome/levelqiz/input_txt1\nkey space\nkey a\nkey left\nkey b\n"
          "expect quizehome/levelqiz/input_txt1 text \\u0020ba\nexpect txtcon frame 28");
}

TEST(FocusRing, TabWalksTheControlsOnScreenAndEnterClicksTheRingedOne) {
    Sim s;
    s.run(kOpening);
    json ring = s.one("ring");
    const json order = ring["order"];
    ASSERT_GE(order.size(), 20u);
    EXPECT_EQ(ring["ring"], nullptr);
    // Reading order: the top bar first, the lesson menu kept together, the transport row last.
    EXPECT_EQ(order.front(), "/website");
    auto at = [&](const char* path) { return std::find(order.begin(), order.end(), path) - order.begin(); };
    EXPECT_LT(at("/exitb"), at("/l1/lesson1"));
    EXPECT_EQ(at("/l1/lesson10") - at("/l1/lesson1"), 9);
    EXPECT_LT(at("/l1/lesson10"), at("/a1"));
    EXPECT_LT(at("/a1"), at("/playb"));
    EXPECT_EQ(std::count(order.begin(), order.end(), "/orangecolor"), 0);  // hidden swatches are skipped

    // Tab from nothing rings the first control; Shift+Tab from the first wraps to the last.
    EXPECT_EQ(s.one("key tab\nring")["ring"], order.front());
    EXPECT_EQ(s.one("key shift+tab\nring")["ring"], order.back());
    // The ring is drawn last, around the ringed control.
    engine::DisplayList list = s.engine().displayList();
    ASSERT_FALSE(list.items.empty());
    engine::Rect box = s.engine().bounds(*s.engine().find(order.back().get<std::string>()));
    EXPECT_NEAR(list.items.back().matrix.tx, box.x - 5, 1);
    EXPECT_NEAR(list.items.back().matrix.ty, box.y - 5, 1);

    // Tab to the About button, and Enter opens the panel; its exit control is then all the ring holds
    // besides nothing on the covered main screen.
    for (int i = 0; i < 40 && s.one("ring")["ring"] != "/about"; ++i) s.run("key tab");
    s.run("key enter\ntick 30\nexpect aboutt frame 17");
    EXPECT_EQ(s.one("ring")["order"], json::array({"/aboutt/exitt3"}));
    s.run("key tab\nkey enter\ntick 20\nexpect aboutt frame 1");
    // The volume slider is in the ring too: Left lowers the volume a tenth, as a drag would.
    s.run("tick 40");
    for (int i = 0; i < 40 && s.one("ring")["ring"] != "/volumc/sc"; ++i) s.run("key tab");
    ASSERT_EQ(s.one("ring")["ring"], "/volumc/sc");
    s.run("key left\nkey left\nexpect txtcon frame 327");
    EXPECT_NEAR(s.engine().mixer().transform().volume, 0.8, 1e-9);
    // The pointer takes over: a press clears the ring.
    s.run("key tab\nclick l1/lesson3");
    EXPECT_EQ(s.one("ring")["ring"], nullptr);
}

// Tabs the ring onto `path`; fails the test if it never gets there.
void ringTo(Sim& s, const std::string& path) {
    for (int i = 0; i < 60 && s.one("ring")["ring"] != path; ++i) s.run("key tab");
    ASSERT_EQ(s.one("ring")["ring"], path);
}

// Space has one meaning wherever the ring stands: with a lesson chosen by Tab and Enter it
// pauses and resumes the line, it does not press the lesson button again.
TEST(FocusRing, SpacePlaysOrPausesWhereverTheRingStands) {
    Sim s;
    s.run(kOpening);
    ringTo(s, "/l1/lesson2");
    s.run("key enter\ntick 10\nexpect txtcon frame 28\nexpect mysound playing true");
    s.run("key space\ntick 5\nexpect mysound playing false\nexpect txtcon frame 28");
    s.run("key space\ntick 5\nexpect mysound playing true\nexpect txtcon frame 28");
    EXPECT_EQ(s.one("ring")["ring"], "/l1/lesson2");
}

// A panel opened from the ring gives the ring back to its button when it closes, whether it
// was closed from the ring or by Escape; without keyboard navigation no ring shows.
TEST(FocusRing, AClosedPanelGivesTheRingBackToItsButton) {
    struct Case {
        const char* button;
        const char* panel;
        const char* close;
    };
    const Case cases[] = {
        {"/quizee", "quizehome", "key escape"},
        {"/record", "Recordd", "key escape"},
        {"/about", "aboutt", "key enter"},  // the exit control, the panel's only control, in the ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Sim s;
        s.run(kOpening);
        ringTo(s, c.button);
        s.run("key enter\ntick 30\nkey tab");
        EXPECT_NE(s.one("ring")["ring"], c.button) << "the ring went into the panel";
        s.run(std::string(c.close) + "\ntick 40\nexpect " + c.panel + " playing false");
        EXPECT_EQ(s.one("ring")["ring"], c.button);
    }
    // Opened by the pointer and closed by Escape: no ring appears.
    Sim s;
    s.run(std::string(kOpening) + "click quizee\ntick 30\nkey escape\ntick 40");
    EXPECT_EQ(s.one("ring")["ring"], nullptr);
}

TEST(FocusRing, TheQuizWorksFromTheKeyboardAlone) {
    Sim s;
    s.run(kOpening);
    s.run("click quizee\ntick 30");
    json order = s.one("ring")["order"];
    ASSERT_NE(std::find(order.begin(), order.end(), "/quizehome/levelqiz/input_txt1"), order.end());
    // Tab into the answer field: typing goes there; Enter checks; Tab on to Next and Enter pages.
    for (int i = 0; i < 10 && s.one("ring")["focus"] != "/quizehome/levelqiz/input_txt1"; ++i) s.run("key tab");
    s.run("type leaves\nkey enter\nexpect quizehome/levelqiz/ansewer label c");
    for (int i = 0; i < 10 && s.one("ring")["ring"] != "/quizehome/levelqiz/nextp"; ++i) s.run("key tab");
    EXPECT_EQ(s.one("ring")["focus"], nullptr);
    s.run("key enter\nexpect quizehome/levelqiz frame 2\nexpect quizehome/levelqiz/ansewer label n");
}

// During the opening fade the exit control stands where it will appear but cannot be seen yet:
// neither the pointer nor the keyboard reaches it.
TEST(Visibility, AControlNotYetSeenTakesNoClick) {
    Sim s;
    json exited = s.run("tick 19\nclick exitb\nexited").back();
    EXPECT_EQ(exited["exit"], nullptr);
    json order = s.one("ring")["order"];
    EXPECT_EQ(std::count(order.begin(), order.end(), "/exitb"), 0);
    EXPECT_EQ(s.run("tick 200\nclick exitb\nexited").back()["exit"], 0);
}

}  // namespace
