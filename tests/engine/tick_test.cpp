// What a tick leaves alone: the visual revision moves only when the picture may change, the
// controls under a resting pointer are found again whenever what lies there changes, and the
// streams of the last tick keep their paths when their clips go.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

struct LookCase {
    const char* name;
    bool moves;  // whether the loop's picture changes from frame to frame
    void (*build)(fixture::Fixture&);
};

void stillRect(fixture::Fixture& f) { f.rect("Loop", {0, 0, 10, 10}); }
void fadingRect(fixture::Fixture& f) {
    f.rect("Loop", {0, 0, 10, 10});
    f.lib.symbols["Loop"].placements.back().keys = {{1, engine::Pose{}}, {8, engine::Pose{0, 0, 1, 1, 0, 0}}};
}
void blinkingRect(fixture::Fixture& f) { f.rect("Loop", {0, 0, 10, 10}, 1, 4); }
void appearingChild(fixture::Fixture& f) {
    f.symbol("Dot");
    f.rect("Dot", {0, 0, 2, 2});
    f.child("Loop", "dot", "Dot", 5, 8);
}

class LoopLook : public testing::TestWithParam<LookCase> {};

TEST_P(LoopLook, RevisionMovesOnlyWhenThePictureMay) {
    fixture::Fixture f;
    f.symbol("root");
    f.symbol("Loop", 8);
    f.child("root", "loop", "Loop");
    GetParam().build(f);
    f.start();
    engine::DisplayList last = f.engine->displayList();
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        const uint64_t before = f.engine->visualRevision();
        f.ticks(1);
        const bool moved = f.engine->visualRevision() != before;
        const engine::DisplayList now = f.engine->displayList();
        // Never a picture change without a revision.
        if (!moved) {
            EXPECT_EQ(now, last) << "tick " << i;
        }
        if (!GetParam().moves) {
            EXPECT_FALSE(moved) << "tick " << i;
        }
        changed = changed || !(now == last);
        last = now;
    }
    EXPECT_EQ(changed, GetParam().moves);
    EXPECT_EQ(f.at("loop")->currentFrame(), 1);  // two whole loops
}

INSTANTIATE_TEST_SUITE_P(Timelines, LoopLook,
                         testing::Values(LookCase{"still", false, stillRect}, LookCase{"fading", true, fadingRect},
                                         LookCase{"blinking", true, blinkingRect},
                                         LookCase{"child_appears", true, appearingChild}),
                         [](const auto& info) { return std::string(info.param.name); });

// Many long spans overlapping would make the span index grow with the square of the
// placements: such a symbol keeps no lists, and still draws what covers each frame.
TEST(FrameSpans, IndexedOrNotTheFrameShowsWhatCoversIt) {
    for (int count : {8, 200}) {
        fixture::Fixture f;
        f.symbol("root");
        f.symbol("Nest", 2 * count);
        for (int i = 0; i < count; ++i) f.rect("Nest", {float(i), 0, 1, 1}, i + 1, 2 * count - i);
        f.child("root", "nest", "Nest");
        f.start();
        EXPECT_EQ(f.lib.symbols["Nest"].spansListed, count == 8);
        for (int frame : {1, count / 2, count, count + 1, 2 * count}) {
            f.at("nest")->gotoAndStop(frame);
            const int covering = std::min(frame, 2 * count - frame + 1);
            EXPECT_EQ(f.engine->displayList().items.size(), size_t(covering)) << count << " placements, frame " << frame;
        }
    }
}

TEST(RestingPointer, FindsWhatComesUnderItOrStartsTakingInput) {
    fixture::Fixture f;
    std::vector<std::string> heard;
    auto listen = [&heard](engine::Clip& c) {
        c.on(engine::PointerKind::Over, &heard, "over", [&heard, &c](const engine::PointerEvent&) {
            heard.push_back(c.name());
        });
    };
    f.symbol("root", 10);
    f.symbol("Pad");
    f.rect("Pad", {0, 0, 50, 50});
    f.symbol("Button");
    f.rect("Button", {0, 0, 50, 50});
    f.action("Button", 1, listen);                       // takes input from its creation
    f.child("root", "late", "Button", 6, 10, {100, 0});  // comes under the pointer on frame 6
    f.child("root", "quiet", "Pad", 1, 10, {200, 0});
    f.action("root", 10, [](engine::Clip& c) { c.stop(); });
    f.start();

    f.moveTo({210, 10});  // over `quiet`, which takes no input yet
    f.ticks(2);
    EXPECT_TRUE(heard.empty());
    listen(*f.at("quiet"));
    f.ticks(1);
    EXPECT_EQ(heard, std::vector<std::string>{"quiet"});

    f.moveTo({110, 10});  // where `late` will be
    f.ticks(1);           // frame 5
    ASSERT_EQ(f.at("late"), nullptr);
    f.ticks(1);  // frame 6: `late` is made under the resting pointer
    ASSERT_NE(f.at("late"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"quiet", "late"}));
}

// Whether or not they were asked for before, the paths are those the clips had in the tree.
TEST(SoundingStreams, KeepTheirPathsWhenTheirClipsAreDiscarded) {
    for (bool askedBefore : {true, false}) {
        SCOPED_TRACE(askedBefore);
        fixture::Fixture f;
        f.symbol("root", 3);
        f.symbol("Voice", 48);
        f.child("root", "voice", "Voice", 1, 2);
        f.sound("Voice", "v", std::make_shared<engine::PcmSource>(std::vector<float>(size_t(engine::kSampleRate), 0.5f), 1));
        f.action("root", 2, [](engine::Clip& c) { c.stop(); });
        f.start();
        f.ticks(2);
        if (askedBefore) ASSERT_EQ(f.engine->soundingStreams().size(), 1u);
        f.at("/")->gotoAndStop(3);  // discards the voice, after the tick it sounded in
        ASSERT_EQ(f.at("voice"), nullptr);
        ASSERT_EQ(f.engine->soundingStreams().size(), 1u);
        EXPECT_EQ(f.engine->soundingStreams()[0].first, "/voice");
        f.ticks(1);
        EXPECT_TRUE(f.engine->soundingStreams().empty());
    }
}

}  // namespace
