// The vocabulary pages on the compiled course: the page follows the lesson menu.
#include <gtest/gtest.h>

#include <string>

#include "bundle/bundle.h"
#include "course/register.h"
#include "engine/engine.h"

namespace {

// Runs the compiled course without a window or sound: the constructor registers the course's logic
// before starting the engine, then ticks until the root clip stops, so a test begins after the
// opening.
class CompiledCourse {
public:
    explicit CompiledCourse(const engine::Library& library) : engine_(library, registry_, services_) {
        course::registerAll(registry_);
        engine_.start();
        // The limit of 400 ticks ends the wait even if the root clip never stops.
        for (int i = 0; i < 400 && engine_.root()->playing(); ++i) engine_.tick();
    }
    engine::Clip* find(const std::string& path) { return engine_.find(path); }
    // Clicks at the centre of what the clip draws; false when the clip is missing or covered.
    bool click(const std::string& path) {
        engine::Clip* target = find(path);
        if (!target) return false;
        const engine::Point at = engine_.bounds(*target).centre();
        bool reached = false;
        // The topmost clip hit may be a child of the target, so the walk goes up through its
        // parents. A covering clip outside the target leaves `reached` false, yet the pointer
        // events below are still sent.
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
    // The registry and services are declared before the engine because it is constructed from
    // them; members are built in this order and destroyed in reverse.
    engine::LogicRegistry registry_;
    engine::NullServices services_;
    engine::Engine engine_;
};

TEST(VocabularyOnTheCourse, OpensAndClosesThePageOfTheLessonChosenLast) {
    auto loaded = bundle::load(COURSE_BUNDLE_DIR);
    if (!loaded.library) FAIL() << "the compiled course does not load: " << loaded.error;
    CompiledCourse c(*loaded.library);
    engine::Clip* voc = c.find("voc");
    ASSERT_TRUE(voc);
    EXPECT_EQ(voc->currentFrame(), 1);

    ASSERT_TRUE(c.click("l1/lesson7"));
    EXPECT_EQ(voc->currentLabel(), "textls7");
    ASSERT_TRUE(c.click("vocabulary"));
    c.tick(40);
    EXPECT_EQ(voc->currentFrame(), 182);
    EXPECT_FALSE(voc->playing());

    ASSERT_TRUE(c.click("voc/exitt"));
    c.tick(40);
    EXPECT_EQ(voc->currentLabel(), "textls7");
    EXPECT_FALSE(voc->playing());
}

}  // namespace
