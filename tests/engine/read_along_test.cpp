// Read along: the lit word is the one whose span holds the position of the sound heard in the
// tick drawn; it goes with a stopped track, moves with a go-to, and a caption shows the
// sentence sounding and the learner's turn.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// A sound laid on frame 2 of a track: "Hello there, Anna." then "Say it." to repeat.
engine::WordTimings sample() {
    engine::WordTimings t;
    t.sentences.push_back({"Hello there, Anna.", 0, 1500, 0, {{0, 5, 0, 400}, {6, 11, 400, 900}, {13, 17, 1100, 1500}}});
    t.sentences.push_back({"Say it.", 2000, 2600, 4000, {{0, 3, 2000, 2300}, {4, 6, 2300, 2600}}});
    return t;
}

struct ReadAlong : ::testing::Test {
    fixture::Fixture f;
    void SetUp() override {
        f.symbol("root");
        f.symbol("Track", 200);
        f.child("root", "t", "Track");
        f.sound("Track", "s", fixture::rampSound(5 * engine::kSampleRate), 2);
        f.lib.sounds["s"].words = std::make_shared<engine::WordTimings>(sample());
        text("Hello there, Anna.", engine::ReadAlong::Mode::Words);
        text("", engine::ReadAlong::Mode::Caption);
        f.start();
    }
    void text(const std::string& s, engine::ReadAlong::Mode mode) {
        engine::Placement p;
        p.kind = engine::Placement::Kind::Text;
        p.text.text = s;
        p.text.readAlong.mode = mode;
        p.text.readAlong.sounds = {"s"};
        p.text.readAlong.turn = "Your turn:";
        p.depth = f.nextDepth++;
        p.keys = {{1, {}}};
        f.lib.symbols.at("root").placements.push_back(p);
    }
    const engine::DrawItem& item(engine::ReadAlong::Mode mode) {
        list = f.engine->displayList();
        for (const auto& i : list.items)
            if (i.kind == engine::DrawItem::Kind::Text && i.placement->text.readAlong.mode == mode) return i;
        throw std::runtime_error("no such text");
    }
    // The word lit in the line, or "".
    std::string lit() {
        const auto& i = item(engine::ReadAlong::Mode::Words);
        return i.placement->text.text.substr(size_t(i.litFrom), size_t(i.litTo - i.litFrom));
    }
    std::string caption() {
        const auto& i = item(engine::ReadAlong::Mode::Caption);
        return i.text.substr(0, size_t(i.litFrom)) + "[" + i.text.substr(size_t(i.litFrom), size_t(i.litTo - i.litFrom)) + "]" +
               i.text.substr(size_t(i.litTo));
    }
    // Ticks until the track stands on `frame`; the sound laid on frame 2 is (frame - 2) / 24 s in.
    void until(int frame) {
        while (f.at("t")->currentFrame() < frame) f.ticks(1);
    }
    engine::DisplayList list;
};

TEST_F(ReadAlong, TheLitWordIsTheOneWhoseSpanHoldsThePositionHeard) {
    // frame -> ms: 2 -> 0, 11 -> 375, 12 -> 416, 26 -> 1000 (between words), 29 -> 1125; at
    // frame 51 (2041 ms) the sound says a sentence the line does not show.
    const struct { int frame; const char* word; } rows[] = {
        {2, "Hello"}, {11, "Hello"}, {12, "there"}, {23, "there"}, {26, ""}, {29, "Anna"}, {38, ""}, {51, ""}, {120, ""},
    };
    for (const auto& r : rows) {
        until(r.frame);
        EXPECT_EQ(lit(), r.word) << "frame " << r.frame;
    }
}

TEST_F(ReadAlong, PauseResumeAndGoToFollowTheSound) {
    until(12);
    ASSERT_EQ(lit(), "there");
    f.at("t")->stop();
    f.ticks(1);
    EXPECT_EQ(lit(), "") << "a stopped track lights nothing";
    f.at("t")->play();
    f.ticks(1);
    EXPECT_EQ(lit(), "there") << "resumed where it stopped";
    f.at("t")->gotoAndPlay(2);
    f.ticks(1);
    EXPECT_EQ(lit(), "Hello") << "a go-to back starts the line again";
    f.engine->setReadAlong(false);
    EXPECT_EQ(lit(), "") << "switched off, the line looks as it does without read along";
    f.engine->setReadAlong(true);
    EXPECT_EQ(lit(), "Hello");
}

TEST_F(ReadAlong, TheCaptionShowsTheSentenceSoundingAndTheLearnersTurn) {
    EXPECT_EQ(caption(), "[]") << "nothing before the sound";
    until(12);
    EXPECT_EQ(caption(), "Hello [there], Anna.");
    until(40);   // 1583 ms: after the first sentence, before the second
    EXPECT_EQ(caption(), "[]Hello there, Anna.");
    until(52);   // 2083 ms
    EXPECT_EQ(caption(), "[Say] it.");
    until(70);   // 2833 ms: the turn
    EXPECT_EQ(caption(), "[Your turn:] Say it.");
    until(100);  // 4083 ms: the turn is over
    EXPECT_EQ(caption(), "[]");
}

TEST_F(ReadAlong, ThePictureChangesWhenTheWordDoesNotAtEveryTick) {
    until(3);
    const uint64_t before = f.engine->visualRevision();
    until(11);
    EXPECT_EQ(f.engine->visualRevision(), before) << "the same word over several ticks";
    until(12);
    EXPECT_NE(f.engine->visualRevision(), before);
}

}  // namespace

namespace {

// The word lit in a frame: one wholly inside it, else the one heard longest in it, so that a
// word shorter than a frame is never skipped.
TEST(ReadPoint, AWordShorterThanAFrameIsLitInItsFrame) {
    engine::WordTimings t;
    t.sentences.push_back({"wait for a table", 0, 900, 0, {{0, 4, 0, 400}, {5, 8, 400, 410}, {9, 10, 410, 440}, {11, 16, 440, 900}}});
    const struct { int ms; int word; } rows[] = {{0, 0}, {340, 0}, {375, 1}, {395, 1}, {405, 2}, {416, 2}, {440, 3}, {880, 3}, {900, -1}};
    for (const auto& r : rows) EXPECT_EQ(engine::readPoint(t, r.ms, 41).word, r.word) << r.ms << " ms";
}

}  // namespace
