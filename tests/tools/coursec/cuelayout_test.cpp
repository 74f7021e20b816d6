#include <gtest/gtest.h>

#include <numeric>

#include "contract.h"
#include "cuelayout.h"

using namespace coursec;

namespace {

TrackPlan planOf(const contract::Track& t) {
    TrackPlan p;
    p.stretches = t.cueCount();
    p.minSpacing = t.minSpacing;
    p.maxSpacing = t.maxSpacing;
    for (size_t i = 0; i < t.firstCues.size(); ++i) p.fixed[int(i) + 1] = t.firstCues[i];
    for (size_t i = 0; i < t.lastCues.size(); ++i) p.fixed[t.cueCount() - int(t.lastCues.size()) + 1 + int(i)] = t.lastCues[i];
    return p;
}

// Every property the tracks need: fixed frames exact, spacing bounds, labels one frame after
// the cue before, the first label on frame 2.
void expectValid(const TrackPlan& plan, const engine::Result<TrackLayout>& laid) {
    ASSERT_TRUE(laid) << laid.problem().message();
    const TrackLayout& lay = laid.value();
    ASSERT_EQ(int(lay.cues.size()), plan.stretches);
    for (const auto& [index, frame] : plan.fixed) EXPECT_EQ(lay.cues[index - 1], frame) << "cue " << index;
    for (size_t i = 1; i < lay.cues.size(); ++i) {
        int gap = lay.cues[i] - lay.cues[i - 1];
        EXPECT_GE(gap, plan.minSpacing) << "cue " << i + 1;
        EXPECT_LE(gap, plan.maxSpacing) << "cue " << i + 1;
        EXPECT_EQ(lay.starts[i], lay.cues[i - 1] + 1);
    }
    EXPECT_EQ(lay.starts[0], 2);
}

}  // namespace

TEST(CueLayout, MeetsFixedFramesAndBoundsForShortLongAndMixedNarration) {
    struct Case { const char* name; int (*need)(int); };
    const Case cases[] = {
        {"all short", [](int) { return 30; }},          // padding everywhere
        {"all long", [](int) { return 600; }},          // everything squeezed to fit
        {"mixed", [](int i) { return 40 + (i * 37) % 260; }},
        {"one very long", [](int i) { return i == 50 ? 2000 : 90; }},
    };
    for (const auto& track : contract::tracks()) {
        TrackPlan plan = planOf(track);
        for (const auto& c : cases) {
            SCOPED_TRACE(track.instance() + ": " + c.name);
            std::vector<int> need(plan.stretches);
            for (int i = 0; i < plan.stretches - 1; ++i) need[i] = c.need(i);
            expectValid(plan, layoutTrack(plan, need));
        }
    }
}

TEST(CueLayout, FreeStretchesFollowTheNarration) {
    // Between fixed frames a longer narration gets a longer stretch, and no stretch is shorter
    // than its narration when there is room for all.
    TrackPlan plan;
    plan.stretches = 6;
    plan.fixed = {{1, 100}, {6, 1100}};
    plan.minSpacing = 50;
    plan.maxSpacing = 400;
    std::vector<int> need = {0, 100, 300, 150, 120, 0};
    auto laid = layoutTrack(plan, need);
    expectValid(plan, laid);
    ASSERT_TRUE(laid);
    const TrackLayout& lay = laid.value();
    std::vector<int> len;
    for (int i = 1; i < 6; ++i) len.push_back(lay.cues[i] - lay.cues[i - 1]);
    for (int i = 0; i < 5; ++i) EXPECT_GE(len[i] - 1, need[i + 1]);
    EXPECT_GT(len[1], len[0]);
    EXPECT_GT(len[1], len[2]);
}

// Why layoutTrack refuses the plan ("" when it does not).
std::string refusal(const TrackPlan& plan) {
    auto laid = layoutTrack(plan, std::vector<int>(size_t(plan.stretches), 0));
    return laid ? "" : laid.problem().what;
}

TEST(CueLayout, ReportsPlansThatCannotBeMet) {
    TrackPlan plan;
    plan.stretches = 4;
    plan.minSpacing = 100;
    plan.maxSpacing = 200;
    plan.fixed = {{1, 50}, {4, 150}};  // three stretches in 100 frames, each at least 100
    EXPECT_EQ(refusal(plan), "cue frames 2..4 cannot meet the spacing bounds");
    plan.fixed = {{1, 50}, {2, 40}, {4, 600}};  // fixed frames out of order
    EXPECT_EQ(refusal(plan), "fixed cue frames must increase");
    plan.fixed = {{1, 50}};  // the last cue frame is not fixed
    EXPECT_EQ(refusal(plan), "the last cue frame must be fixed");
}

TEST(CueLayout, ShareFramesPadsEvenlyAndShortensTheLongestFirst) {
    auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    std::vector<int> padded = shareFrames({10, 20, 30}, 90, 5, 100);
    EXPECT_EQ(sum(padded), 90);
    EXPECT_EQ(padded, (std::vector<int>{20, 30, 40}));
    std::vector<int> capped = shareFrames({10, 95, 10}, 200, 5, 100);
    EXPECT_EQ(sum(capped), 200);
    EXPECT_EQ(capped[1], 100);
    std::vector<int> cut = shareFrames({50, 200, 60}, 250, 10, 400);
    EXPECT_EQ(sum(cut), 250);
    EXPECT_EQ(cut[0], 50);   // the short ones keep their length
    EXPECT_EQ(cut[2], 60);
    EXPECT_TRUE(shareFrames({1, 1}, 500, 10, 200).empty());
}

TEST(CueLayout, TempoSpeedsUpOnlyWhatDoesNotFit) {
    EXPECT_DOUBLE_EQ(fitTempo(50, 80, 2), 1.0);
    EXPECT_DOUBLE_EQ(fitTempo(78, 80, 2), 1.0);
    EXPECT_DOUBLE_EQ(fitTempo(156, 80, 2), 2.0);
}

TEST(CueLayout, FillTempoSlowsShortNarrationWithinItsBound) {
    // Room 100, tail 2, wanted silence 10: speech should end on frame 90.
    EXPECT_DOUBLE_EQ(fillTempo(85.5, 100, 2, 10), 0.95);       // slowed to end on frame 90
    EXPECT_DOUBLE_EQ(fillTempo(40, 100, 2, 10), kMinTempo);    // far too short: slowed no further
    EXPECT_DOUBLE_EQ(fillTempo(95, 100, 2, 10), 1.0);          // between wanted and least silence
    EXPECT_DOUBLE_EQ(fillTempo(196, 100, 2, 10), 2.0);         // too long: sped up as fitTempo
}

TEST(CueLayout, NarrationNeedingMoreThanTheTempoLimitIsReportedWithItsFactor) {
    // 96 frames of room with a tail of 2 leave 94 frames of speech at normal speed.
    struct Case { double audio; bool reported; const char* factor; };
    const Case cases[] = {
        {80, false, ""},            // fits as it is
        {94 * 1.2, false, ""},      // exactly the limit
        {94 * 1.25, true, "x1.25"}, // just over it
        {94 * 2.0, true, "x2.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        auto fits = tempoFits("line 2", c.audio, 96, 2, 24);
        EXPECT_EQ(!fits, c.reported);
        if (!fits) {
            const std::string p = fits.problem().message();
            EXPECT_NE(p.find("line 2"), std::string::npos) << p;
            EXPECT_NE(p.find(c.factor), std::string::npos) << p;
        }
    }
}
