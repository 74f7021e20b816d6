// The grammar section of the compiled course, driven as a learner would: clicks at the centre
// of what a control draws, through the main screen's grammar button.
#include <gtest/gtest.h>

#include <algorithm>

#include "bundle/bundle.h"
#include "course/register.h"
#include "engine/engine.h"
#include "grammar_fixture.h"

namespace {

using grammar_test::deckPath;
using grammar_test::trackPath;

class CompiledCourse : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = bundle::load(GRAMMAR_COURSE_BUNDLE);
        ASSERT_TRUE(loaded) << loaded.problem().message();
        library_ = std::move(loaded.value());
        course::registerAll(registry_);
        host_ = std::make_unique<platform::headless::Host>(*library_, registry_);
        driver_ = std::make_unique<platform::headless::Driver>(*host_);
        host_->start();
    }

    engine::Clip& clip(const std::string& path) {
        engine::Clip* c = driver_->find(path);
        if (!c) throw std::runtime_error("no clip at " + path);
        return *c;
    }
    void tick(int n) { host_->tick(n); }
    // Clicks at the centre of the clip's drawing; fails unless that point reaches the clip.
    void click(const std::string& path) {
        clip(path);
        EXPECT_EQ(driver_->click(path), platform::headless::Click::Reached) << path << " is covered at its centre";
    }

    std::unique_ptr<engine::Library> library_;
    engine::LogicRegistry registry_;
    std::unique_ptr<platform::headless::Host> host_;
    std::unique_ptr<platform::headless::Driver> driver_;
};

// The content's slide cues, final stop frames and segment labels are those the decks rely on.
TEST_F(CompiledCourse, GrammarTracksCarryTheirCuesAndSegmentLabels) {
    for (const auto& t : grammar_test::trackFacts()) {
        SCOPED_TRACE(t.instance);
        const engine::Symbol& s = clip(trackPath(t.instance)).symbol();
        EXPECT_EQ(s.frameSet("cue"), t.cues);
        EXPECT_EQ(s.frameSet("end"), std::vector<int>{t.end});
        for (size_t k = 0; k < t.labels.size(); ++k) {
            const int at = s.frameOfLabel(t.labels[k]);
            EXPECT_GT(at, t.cues[k]) << t.labels[k];
            EXPECT_LT(at, k + 1 < t.cues.size() ? t.cues[k + 1] : t.end) << t.labels[k];
        }
    }
}

// Open the section, open topic 1 with tab 6, start it, let a cue turn the slide, step, exit.
TEST_F(CompiledCourse, TopicOneNarratesTurnsAndExits) {
    tick(210);
    click("a1");
    tick(150);
    click("grammar/grammer/movieClip_6");
    tick(20);
    ASSERT_EQ(clip("grammar/grammer/movieClip_6").currentLabel(), "g2");
    ASSERT_EQ(clip(grammar_test::stagePath(1)).currentFrame(), 11);

    click(deckPath(1) + "/startg");
    EXPECT_EQ(clip(deckPath(1)).currentFrame(), 2);
    EXPECT_EQ(clip(trackPath("l1")).currentFrame(), 2);
    tick(5);
    const auto& streams = host_->engine().soundingStreams();
    EXPECT_TRUE(std::any_of(streams.begin(), streams.end(),
                            [](const auto& s) { return s.first == "/grammar/Gsoundg/l1"; }));

    clip(trackPath("l1")).gotoAndPlay(2892 - 3);
    tick(3);
    EXPECT_EQ(clip(deckPath(1)).currentFrame(), 3);
    EXPECT_EQ(clip(trackPath("l1")).currentLabel(), "l2");

    click(deckPath(1) + "/nextgarmar6");
    EXPECT_EQ(clip(deckPath(1)).currentFrame(), 4);
    EXPECT_EQ(clip(trackPath("l1")).currentLabel(), "l3");

    tick(60);  // the exit holder has wired `exitg` long since
    click("grammar/grammer/exitholder/exitg");
    EXPECT_EQ(clip(trackPath("l1")).currentFrame(), 1);
    EXPECT_FALSE(clip(trackPath("l1")).playing());
    EXPECT_EQ(clip("grammar/grammer").currentFrame(), 1);
    EXPECT_TRUE(clip("grammar/grammer").children().empty());
}

}  // namespace
