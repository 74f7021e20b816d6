// Word timings: the steps time goes through, phones matched to tokens, shown words found
// behind the respelling, sentences and turns, the bundle's rules, and the two real sources of
// times (flite's segments, forced alignment of a recording) against hand-marked word starts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bundle/bundle.h"
#include "conversation/txtcon_3.h"
#include "proc.h"
#include "shell/main_timeline.h"
#include "word_timings.h"

namespace fs = std::filesystem;
using namespace coursec::timings;

namespace {

TEST(WordTimings, TimeGoesThroughEveryStepInOrder) {
    // Synthesised at 1.25 pace (faster), 0.2 s of silence trimmed, 0.04 s of lead-in, then
    // fitted to its stretch at 0.9 (slower).
    const std::vector<TimeStep> steps = {tempo(1.25), offset(-0.2), offset(0.04), tempo(0.9)};
    const struct { double in, out; } rows[] = {{0.25, 0.0 / 0.9 + 0.04 / 0.9}, {1.0, (0.8 - 0.16) / 0.9}, {2.5, (2.0 - 0.16) / 0.9}};
    for (const auto& r : rows) EXPECT_NEAR(through(steps, r.in), r.out, 1e-9) << r.in;
    // Nothing is moved before the clip's start.
    const TokenTimes carried = carry({{0, 0, 0.1, 0.3}}, {offset(-0.2)});
    EXPECT_EQ(carried.front().start, 0);
    EXPECT_NEAR(carried.front().end, 0.1, 1e-9);
}

TEST(WordTimings, PhonesFollowTheirTokensWhenContextChangesOne) {
    // "the end": alone "dh ax", in the sentence "dh iy" before a vowel; one segment inserted.
    const std::vector<std::pair<std::string, double>> segments = {{"dh", 0.1}, {"iy", 0.2}, {"eh", 0.35}, {"n", 0.4}, {"d", 0.5}, {"d", 0.55}};
    const std::vector<double> starts = {0.0, 0.1, 0.2, 0.35, 0.4, 0.5};
    const TokenTimes t = alignPhones(segments, {{"dh", "ax"}, {"eh", "n", "d"}}, {3, 4}, starts);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], (TokenTime{0, 3, 0.0, 0.2}));
    EXPECT_EQ(t[1], (TokenTime{0, 4, 0.2, 0.55}));
}

const std::vector<std::pair<std::string, std::string>> kLexicon = {
    {"s or es", "S or E S"}, {"Mrs.", "Missus"}, {"204", "two oh four"}, {"Dr.", "Doctor"}};

TEST(WordTimings, SpokenTokensLeadBackToTheWordsShown) {
    const std::string shown = "Ask Mrs. Hill in room 204: s or es.";
    const auto words = shownWords(shown);
    std::vector<std::string> names;
    for (auto [a, b] : words) names.push_back(shown.substr(a, b - a));
    EXPECT_EQ(names, (std::vector<std::string>{"Ask", "Mrs", "Hill", "in", "room", "204", "s", "or", "es"}));
    // "Ask Missus Hill in room two oh four: S or E S."
    const auto origins = spokenOrigins(shown, kLexicon);
    ASSERT_EQ(origins.size(), 12u);
    auto wordOf = [&](size_t token) {
        for (size_t k = 0; k < words.size(); ++k)
            if (words[k].second > origins[token]) return names[k];
        return std::string("?");
    };
    const std::vector<std::string> expected = {"Ask", "Mrs", "Hill", "in", "room", "204", "204", "204", "s", "or", "es", "es"};
    for (size_t t = 0; t < expected.size(); ++t) EXPECT_EQ(wordOf(t), expected[t]) << "spoken token " << t;
}

TEST(WordTimings, GrammarNarrationIsCutIntoSentencesAndARepeatHoldsTheTurn) {
    const std::vector<coursec::NarrationPiece> pieces = {{"Dr. Hill is here. Is she busy?", false}, {"She is busy.", true}};
    // Tokens: piece 0 "Doctor Hill is here. Is she busy?" (7), piece 1 "She is busy." (3).
    TokenTimes times;
    for (int t = 0; t < 7; ++t) times.push_back({0, t, 0.3 * t, 0.3 * t + 0.25});
    for (int t = 0; t < 3; ++t) times.push_back({1, t, 3 + 0.3 * t, 3 + 0.3 * t + 0.25});
    const ClipWords words = clipWords(pieces, true, times, kLexicon, {3.0, 6.5});
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Dr. Hill is here.") << "no break after a title";
    EXPECT_EQ(words[1].text, "Is she busy?");
    EXPECT_EQ(words[2].text, "She is busy.");
    EXPECT_EQ(words[0].words.size(), 4u);
    EXPECT_EQ(words[1].start, 1200);
    EXPECT_EQ(words[1].turnEnd, 0);
    EXPECT_EQ(words[2].turnEnd, 6500) << "the repeat's last sentence holds the learner's turn";
    EXPECT_EQ(broken(words, {words[0].text, words[1].text, words[2].text}, 7000), "");
}

TEST(WordTimings, TheBundlesRulesNameTheWordThatBreaksThem) {
    auto line = [](std::vector<Word> w) { return ClipWords{{"Hello there, Anna.", 0, 0, 0, std::move(w)}}; };
    const struct { ClipWords words; int clipMs; const char* why; } rows[] = {
        {line({{0, 5, 0, 400}, {6, 11, 400, 900}, {13, 17, 1000, 1400}}), 1500, ""},
        {line({{0, 5, 0, 400}, {13, 17, 1000, 1400}}), 1500, "word 2 ('there') has no span"},
        {line({{0, 5, 0, 400}, {6, 11, 300, 900}, {13, 17, 1000, 1400}}), 1500, "word 2 ('there') starts before the word before it ends"},
        {line({{0, 5, 0, 400}, {6, 11, 400, 900}, {13, 17, 1000, 1400}}), 1300, "word 3 ('Anna') ends at 1400 ms, after the clip's 1300 ms"},
        {line({{0, 5, 0, 400}, {6, 11, 400, 400}, {13, 17, 1000, 1400}}), 1500, "word 2 ('there') has an empty span"},
        {line({{0, 5, 0, 400}, {0, 5, 0, 400}, {6, 11, 400, 900}, {13, 17, 1000, 1400}}), 1500, "word 1 ('Hello') has more than one span"},
    };
    for (const auto& r : rows) EXPECT_EQ(broken(r.words, {"Hello there, Anna."}, r.clipMs), r.why);
    EXPECT_EQ(broken(line({}), {"Hello there."}, 1500), "sentence 1 is timed for other text than is shown");
}

// "Please wait here for a table, then sit down." in flite's slt voice, word starts marked by
// hand on its waveform where each word becomes audible ("please" at its burst, "then" after
// the comma's pause).
constexpr double kMarked[] = {0.240, 0.607, 0.815, 0.966, 1.202, 1.250, 1.790, 2.006, 2.176};
constexpr const char* kSentence = "Please wait here for a table, then sit down.";

struct Fixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("word_timings_test_" + std::to_string(getpid()));
    void SetUp() override {
        if (!coursec::programExists("flite")) GTEST_SKIP() << "flite is not installed";
        fs::create_directories(dir / "tmp");
        ASSERT_TRUE(coursec::run({"flite", "-voice", "slt", kFliteSegmentsOption, "-t", kSentence, "-o", (dir / "s.wav").string()}, {},
                                 (dir / "s.seg").string()));
    }
    void TearDown() override { fs::remove_all(dir); }
    void expectMarked(const TokenTimes& t) {
        ASSERT_EQ(t.size(), std::size(kMarked));
        for (size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].token, int(i));
            EXPECT_NEAR(t[i].start, kMarked[i], 0.05) << "word " << i + 1 << " ends " << t[i].end;
        }
    }
};

TEST_F(Fixture, FlitesSegmentsGiveTheWordStarts) {
    auto t = fliteTokens((dir / "s.seg").string(), kSentence, "slt", dir.string());
    ASSERT_TRUE(t) << t.problem().message();
    expectMarked(t.value());
}

TEST_F(Fixture, ARecordingAlignsWithinFiftyMillisecondsOfTheMarks) {
    if (!coursec::programExists("pocketsphinx_continuous") || !fs::exists(kAlignModel)) GTEST_SKIP() << "no recogniser to align with";
    auto t = alignRecording((dir / "s.wav").string(), {kSentence}, dir.string());
    ASSERT_TRUE(t) << t.problem().message();
    expectMarked(t.value());
    auto digits = alignRecording((dir / "s.wav").string(), {"Room 204."}, dir.string());
    ASSERT_FALSE(digits);
    EXPECT_NE(digits.problem().message().find("'204.' cannot be aligned"), std::string::npos) << digits.problem().message();
}

// Relative luminance and contrast of colours as drawn under a tint.
double luminance(const engine::Color& c, const engine::ColorTransform& tint) {
    auto channel = [&](int ch, uint8_t v) {
        const double s = tint.apply(ch, float(v)) / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(0, c.r) + 0.7152 * channel(1, c.g) + 0.0722 * channel(2, c.b);
}
double contrast(const engine::Color& a, const engine::Color& b, const engine::ColorTransform& tint) {
    const double la = luminance(a, tint), lb = luminance(b, tint);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lit word reads under the content's colours and under every swatch's tint: its ink on its
// box, and its ink against the line's other words (the box may match them: under the white
// tint box and text are both white, and the lit word is black on white amid white words).
TEST(WordTimings, TheLitWordReadsUnderEveryTint) {
    auto loaded = bundle::load(COURSE_BUNDLE_DIR);
    ASSERT_TRUE(loaded) << loaded.problem().message();
    const engine::Symbol* txtcon = loaded.value()->symbol(conversation::txtcon_3::kSymbol);
    ASSERT_NE(txtcon, nullptr);
    std::vector<std::pair<std::string, engine::ColorTransform>> tints = {{"none", {}}};
    for (const auto& s : shell::MainTimeline::kSwatches) tints.push_back({std::string(s.name), s.tint});
    int lines = 0;
    for (const engine::Placement& p : txtcon->placements) {
        const engine::ReadAlong& r = p.text.readAlong;
        if (p.kind != engine::Placement::Kind::Text || r.mode != engine::ReadAlong::Mode::Words) continue;
        ++lines;
        for (const auto& [name, tint] : tints) {
            EXPECT_GE(contrast(r.ink, r.box, tint), 4.5) << name << ", line on frame " << p.from;
            EXPECT_GE(contrast(r.ink, p.text.style.color, tint), 3.0) << name << ": the lit word must stand out from the words around it";
        }
    }
    EXPECT_EQ(lines, 296);
}

}  // namespace
