// The quiz on the compiled course: the answers arrive from the course itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundle/bundle.h"
#include "course/register.h"
#include "engine/engine.h"

namespace {

class CompiledCourse {
public:
    // Logic is registered before start(). The loop then ticks until the root clip stops, or gives
    // up quietly after 400 ticks.
    explicit CompiledCourse(const engine::Library& library) : engine_(library, registry_, services_) {
        course::registerAll(registry_);
        engine_.start();
        for (int i = 0; i < 400 && engine_.root()->playing(); ++i) engine_.tick();
    }
    engine::Engine& engine() { return engine_; }
    engine::Clip* find(const std::string& path) { return engine_.find(path); }
    // Clicks at the centre of what the clip draws; false when the clip is missing or covered.
    bool click(const std::string& path) {
        engine::Clip* target = find(path);
        if (!target) return false;
        const engine::Point at = engine_.bounds(*target).centre();
        bool reached = false;
        // Walks from the topmost hit up through its parents, so a hit on something inside the
        // target counts. This is settled before the press, which may change what is on screen; the
        // press is sent even when the target is covered.
        for (engine::Clip* hit = engine_.hitTest(at); hit; hit = hit->parent()) reached = reached || hit == target;
        engine_.pointerMove(at);
        engine_.pointerDown();
        engine_.pointerUp();
        return reached;
    }
    void tick(int n) {
        for (int i = 0; i < n; ++i) engine_.tick();
    }

private:
    // Members are built in this order and destroyed in reverse, so the registry and services exist
    // before the engine that is given them and outlast it.
    engine::LogicRegistry registry_;
    engine::NullServices services_;
    engine::Engine engine_;
};

TEST(QuizOnTheCourse, ChecksAndShowsTheCoursesAnswers) {
    auto loaded = bundle::load(COURSE_BUNDLE_DIR);
    if (!loaded.library) FAIL() << "the compiled course does not load: " << loaded.error;
    CompiledCourse c(*loaded.library);

    ASSERT_TRUE(c.click("quizee"));
    c.tick(40);
    ASSERT_EQ(c.find("quizehome")->currentFrame(), 15);
    const std::string pages = "quizehome/levelqiz/";
    ASSERT_EQ(c.find("quizehome/levelqiz")->currentFrame(), 1);
    EXPECT_EQ(c.find(pages + "ansewer")->currentLabel(), "n");

    // Four steps from frame 1 lead to frame 5, whose controls carry the suffix 5.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c.click(pages + "nextp"));
    ASSERT_EQ(c.find("quizehome/levelqiz")->currentFrame(), 5);
    engine::Clip* entry = c.find(pages + "input_txt5");
    ASSERT_TRUE(entry);
    c.engine().focus(entry);
    // Typed with the curly apostrophe U+2019, while the course's answer has the straight one, so
    // the check is expected to give "w".
    c.engine().textInput("didn\u2019t feel");
    ASSERT_TRUE(c.click(pages + "s5"));
    EXPECT_EQ(c.find(pages + "ansewer")->currentLabel(), "w");

    // Showing the answer also puts the mark back to "n", so the "c" expected below can only come
    // from the second check.
    ASSERT_TRUE(c.click(pages + "ca5"));
    EXPECT_EQ(c.find(pages + "c5")->textField()->text(), "didn't feel");
    EXPECT_EQ(c.find(pages + "ansewer")->currentLabel(), "n");

    // With everything selected, the typed text replaces the first attempt instead of joining it.
    entry->textField()->selectAll();
    c.engine().focus(entry);
    c.engine().textInput("didn't feel");
    ASSERT_TRUE(c.click(pages + "s5"));
    EXPECT_EQ(c.find(pages + "ansewer")->currentLabel(), "c");

    ASSERT_TRUE(c.click("quizehome/exitt3"));
    c.tick(40);
    // A closed quiz rests on frame 2, not on frame 1.
    EXPECT_EQ(c.find("quizehome")->currentFrame(), 2);
    EXPECT_FALSE(c.find("quizehome")->playing());
}

}  // namespace
