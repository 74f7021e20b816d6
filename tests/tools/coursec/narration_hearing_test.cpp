/*
 * Checks how well spoken words are recognised: counting word errors, refusing a voice or a whole
 * course that is heard too badly, laying out the test-sentence jobs, and running the recogniser
 * itself. The limits are pinned with hand-built error counts on either side of them, so those
 * tests need no audio. Only the last test runs outside programs and writes files; there the order
 * of calls matters, since the second call to recognise must find what the first one stored in the
 * same directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "narration_hearing.h"
#include "proc.h"

using namespace coursec;
namespace fs = std::filesystem;

TEST(Hearing, WordsAreComparedAsTheRecogniserWritesThem) {
    struct Case { const char* reference; const char* heard; long errors, words; };
    // The words count is that of the reference once put into spoken form: 9:30 gives two words,
    // 7:05 three and 8:00 only one, so that sentence has 12. An empty reference has 0 words and
    // can still have errors.
    const Case cases[] = {
        {"Excuse me, which track is it?", "excuse me which track is it", 0, 6},
        {"It's a T-shirt.", "it's a t shirt", 0, 4},
        {"It\xE2\x80\x99s late.", "it's late", 0, 2},                  // a typographic apostrophe
        {"The bus leaves at 9:30, not 7:05 or 8:00.", "the bus leaves at nine thirty not seven oh five or eight", 0, 12},
        {"I have 21 days.", "i have twenty one days", 0, 5},
        {"We are going to visit my grandmother.", "we are going visit my grand mother", 3, 7},   // one deletion, one substitution, one insertion
        {"Thank you.", "", 2, 2},
        {"", "hello", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const WordErrors e = wordErrors(c.reference, c.heard);
        EXPECT_EQ(e.errors, c.errors);
        EXPECT_EQ(e.words, c.words);
    }
}

TEST(Hearing, AVoiceUnderstoodClearlyWorseThanItsRawEngineIsRefused) {
    auto row = [](const char* key, long sentenceErrors, long rawErrors) {
        return VoiceHearing{key, "flite slt", {}, {sentenceErrors, 100}, {rawErrors, 100}};
    };
    // Out of 100 words each error is one point: 13 - 5 and 20 - 12 are both 8, 4 - 10 is better
    // than the raw engine, and 21 - 12 is 9.
    auto problems = checkIntelligibility({row("l1anna", 13, 5), row("l1tom", 20, 12), row("l1guard", 4, 10), row("l3maria", 21, 12)});
    ASSERT_EQ(problems.size(), 1u);   // 8 points worse is allowed, 9 is not
    EXPECT_NE(problems[0].message().find("voice l3maria: 21.0 % word error on the test sentences, 9.0 points worse than its raw engine flite slt"),
              std::string::npos)
        << problems[0].message();
}

TEST(Hearing, ACourseHeardWithTooManyWordsWrongIsRefused) {
    struct Case { long errors, words; bool refused; };
    // 120 in 1000 is exactly 12 % and passes; one error more does not. A course with no words at
    // all must not be refused.
    const Case cases[] = {{120, 1000, false}, {121, 1000, true}, {0, 0, false}, {5, 5, true}};
    for (const auto& c : cases) {
        const auto problems = checkCourseIntelligibility({c.errors, c.words});
        EXPECT_EQ(problems.size(), c.refused ? 1u : 0u) << c.errors << " in " << c.words;
        if (c.refused && c.words == 1000) {
            EXPECT_NE(problems[0].message().find("12.1 % of its words wrong (121 errors in 1000 words), at most 12 %"), std::string::npos)
                << problems[0].message();
        }
    }
}

TEST(Hearing, EachVoiceAndEachRawEngineSpeaksEverySentence) {
    std::map<std::string, Voice> voices;
    voices["l1a"].engine = voices["l1b"].engine = "flite";
    voices["l1a"].voice = voices["l1b"].voice = "slt";
    voices["l1a"].f0 = 200;
    voices["l1b"].f0 = 230;
    voices["narrator"].f0 = 180;   // festival
    // l1a and l1b differ only in f0, so they share one raw engine: (3 + 2) * 2 = 10 jobs.
    const SentenceJobs s = sentenceJobs(voices, {"One.", "Two."});
    // Three voices and two raw engines (flite slt, festival), each two sentences.
    ASSERT_EQ(s.jobs.size(), 10u);
    int raw = 0;
    // jobs and spoken run in parallel: the same index describes the same utterance.
    for (size_t k = 0; k < s.jobs.size(); ++k) {
        EXPECT_TRUE(validId(s.jobs[k].id)) << s.jobs[k].id;
        if (!s.spoken[k].raw) continue;
        ++raw;
        EXPECT_EQ(s.jobs[k].voice.f0, 0);
    }
    EXPECT_EQ(raw, 4);
}

// The recogniser on a clip of real speech, then on the same clip again from the cache.
TEST(Hearing, TheRecogniserHearsASpokenSentenceAndKeepsWhatItHeard) {
    if (!programExists("pocketsphinx_batch") || !programExists("flite")) GTEST_SKIP() << "pocketsphinx or flite missing";
    const fs::path dir = fs::temp_directory_path() / ("coursec-hearing-" + std::to_string(::getpid()));
    fs::create_directories(dir / "tmp");
    const std::string sentence = "Please turn left at the corner and walk straight ahead.";
    const std::string wav = (dir / "said.wav").string(), noise = (dir / "silence.wav").string();
    ASSERT_TRUE(run({"flite", "-voice", "rms", "-t", sentence, "-o", wav}));
    ASSERT_TRUE(run({"sox", "-n", "-r", "16000", "-b", "16", "-c", "1", noise, "trim", "0", "1"}));
    auto first = recognise({wav, noise, (dir / "missing.wav").string()}, dir.string());
    ASSERT_EQ(first.size(), 3u);
    ASSERT_FALSE(first[0].problem) << first[0].problem->message();
    EXPECT_FALSE(first[0].fromCache);
    // The sentence has 10 words, so two errors (20 %) pass and three do not.
    EXPECT_LE(wordErrors(sentence, first[0].words).percent(), 25) << first[0].words;
    EXPECT_TRUE(first[1].words.empty()) << first[1].words;
    EXPECT_TRUE(first[2].problem);   // a file that is not there is named, not heard
    auto again = recognise({wav}, dir.string());
    EXPECT_TRUE(again[0].fromCache);
    EXPECT_EQ(again[0].words, first[0].words);
    fs::remove_all(dir);
}
