// Word timings: the steps time goes through, phones matched to tokens, shown words found
// behind the respelling, sentences and turns, the bundle's rules, and the two real sources of
// times (flite's segments, forced alignment of a recording) against hand-marked word starts,
// and every kind of voice timed through the whole synthesis against where its clip sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "audio.h"
#include "bundle/bundle.h"
#include "conversation/conversation_text.h"
#include "narration.h"
#include "proc.h"
#include "recogniser_model.h"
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
    if (!coursec::programExists("pocketsphinx_continuous") || !fs::exists(coursec::kRecogniserAcoustic)) GTEST_SKIP() << "no recogniser to align with";
    auto t = alignRecording((dir / "s.wav").string(), {kSentence}, dir.string());
    ASSERT_TRUE(t) << t.problem().message();
    expectMarked(t.value());
    auto digits = alignRecording((dir / "s.wav").string(), {"Room 204."}, dir.string());
    ASSERT_FALSE(digits);
    EXPECT_NE(digits.problem().message().find("'204.' cannot be aligned"), std::string::npos) << digits.problem().message();
}

// The trim's offset is what the word times are moved by, so it must be the sound's own shift to
// the sample, whatever the leading silence: a click 1 ms into the tone lands exactly where the
// offset says.
TEST(WordTimings, TheTrimMovesEverySampleByTheOffsetItReturns) {
    const int rate = 44100;
    for (const double silence : {0.0, 0.005, 0.3, 1.237}) {
        SCOPED_TRACE(silence);
        coursec::Audio a{rate, std::vector<float>(size_t(silence * rate), 0.f)};
        for (int i = 0; i < rate / 2; ++i) a.samples.push_back(float(0.3 * std::sin(2 * M_PI * 220 * i / rate)));
        a.samples.insert(a.samples.end(), size_t(0.2 * rate), 0.f);
        const size_t click = size_t(silence * rate) + rate / 1000;
        a.samples[click] = 1.f;
        const double offset = coursec::trimEnds(a);
        const long moved = long(click) + std::lround(offset * rate);
        ASSERT_GE(moved, 0);
        ASSERT_LT(size_t(moved), a.samples.size());
        EXPECT_EQ(a.samples[size_t(moved)], 1.f);
        EXPECT_LE(offset, coursec::kLeadInSeconds + 1e-9);   // never more than the lead-in later
    }
}

// Every kind of voice through the whole synthesis: festival's HTS voice at its own speed, its
// diphone voices stretched and with their formants changed, flite's voices at their own f0 and
// changed to one, its diphone voice (whose audio stops part-way into each sentence's closing
// pause), one at a faster pace. In each clip the first word starts where sound begins
// and the word after the sentence break where sound comes back, so the times have followed
// the voice change, the pace and the trim's cut and lead-in.
TEST(WordTimings, EveryVoiceTimesItsWordsWhereTheyAreHeard) {
    if (!coursec::programExists("festival") || !coursec::programExists("flite") || !coursec::programExists("praat"))
        GTEST_SKIP() << "festival, flite or praat is not installed";
    const fs::path dir = fs::temp_directory_path() / ("word_timings_voices_" + std::to_string(getpid()));
    const std::string text = "Hello, Mrs. Clarke. It's four thirty.";   // six tokens, the fourth after the break
    auto voice = [](const char* engine, const char* name, double speed, int f0, double formant, double pace) {
        coursec::Voice v;
        v.engine = engine;
        v.voice = name;
        v.speed = speed;
        v.f0 = f0;
        v.formant = formant;
        v.pace = pace;
        return v;
    };
    const coursec::Voice voices[] = {voice("festival", "slt_hts", 0.95, 0, 1.0, 1.0), voice("festival", "kal", 0.9, 0, 1.0, 1.0),
                                     voice("festival", "ked", 0, 110, 1.05, 1.0), voice("flite", "rms", 0, 100, 1.0, 1.0), voice("flite", "kal16", 0, 0, 1.0, 1.0),
                                     voice("flite", "slt", 0, 210, 1.0, 1.15)};
    std::vector<coursec::SpeechJob> jobs;
    for (const auto& v : voices) jobs.push_back({.id = "v" + std::to_string(jobs.size()), .text = text, .voice = v});
    coursec::synthesise(jobs, {}, dir.string(), {});
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.voice.describe());
        ASSERT_FALSE(j.problem) << j.problem->message();
        auto times = read(fileFor(j.wav));
        ASSERT_TRUE(times) << times.problem().message();
        const TokenTimes& t = times.value();
        ASSERT_EQ(t.size(), 6u);
        for (size_t k = 0; k < t.size(); ++k) {
            EXPECT_EQ(t[k].token, int(k));
            EXPECT_LT(t[k].start, t[k].end);
            if (k) EXPECT_GE(t[k].start, t[k - 1].end - 1e-3);
        }
        EXPECT_LE(t.back().end, j.seconds + 1e-3);
        // Sound, 10 ms at a time: frames louder than a fiftieth of the clip's RMS.
        auto read = coursec::readWav(j.wav);
        ASSERT_TRUE(read);
        const coursec::Audio& a = read.value();
        const size_t frame = size_t(a.rate / 100);
        double sum = 0;
        for (float x : a.samples) sum += double(x) * x;
        const double quiet = std::sqrt(sum / double(a.samples.size())) / 50;
        auto loud = [&](size_t f) {
            double e = 0;
            for (size_t i = f * frame; i < (f + 1) * frame; ++i) e += double(a.samples[i]) * a.samples[i];
            return std::sqrt(e / double(frame)) >= quiet;
        };
        const size_t frames = a.samples.size() / frame;
        size_t first = 0;
        while (first < frames && !loud(first)) ++first;
        // A wrong step moves the words by a pause's length or more; a synthesiser's breath before
        // its first phone or a weak consonant moves where sound is found by a few frames.
        const double near = 0.08;
        EXPECT_NEAR(t[0].start, double(first) / 100, near);
        // The sentence break: of the quiet runs of 80 ms or more that sound ends, the one
        // ending nearest the fourth word's start.
        double resumes = -1;
        for (size_t f = first, run = 0; f < frames; ++f) {
            run = loud(f) ? 0 : run + 1;
            const double at = double(f + 1) / 100;
            if (run >= 8 && f + 1 < frames && loud(f + 1) && (resumes < 0 || std::fabs(at - t[3].start) < std::fabs(resumes - t[3].start)))
                resumes = at;
        }
        EXPECT_NEAR(t[3].start, resumes, near);
    }
    fs::remove_all(dir);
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
