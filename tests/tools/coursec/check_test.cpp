// The check on the compiled course, and on copies of its manifest with one rule broken each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "bundle/bundle.h"
#include "check.h"
#include "course/register.h"
#include "engine/logic.h"
#include "engine/geometry.h"
#include "proc.h"
#include "shell/main_timeline.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace coursec;

namespace {

const fs::path kBundle = COURSE_BUNDLE_DIR;

json readManifest() {
    std::ifstream in(kBundle / "manifest.json");
    return json::parse(in);
}

// A bundle folder whose manifest is `m` and whose files are those of the compiled course.
struct BrokenBundle {
    fs::path dir;
    explicit BrokenBundle(const json& m) {
        // Beside the compiled bundle, so its files can be hard-linked (the loader follows no
        // link out of the bundle's folder).
        dir = kBundle.parent_path() / ("coursec-check-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before the destructor may have left. The folder is named
        // after the running test, so two of these objects alive at once in one test would share
        // it; check() avoids that by destroying its own before it returns.
        fs::remove_all(dir);
        for (const auto& e : fs::recursive_directory_iterator(kBundle)) {
            fs::path rel = fs::relative(e.path(), kBundle);
            if (e.is_directory()) { fs::create_directories(dir / rel); continue; }
            // The manifest must never be linked. A hard link is the same file under a second name,
            // so writing the changed manifest through it would alter the compiled course itself.
            if (rel == "manifest.json") continue;
            fs::create_directories((dir / rel).parent_path());
            std::error_code ec;
            fs::create_hard_link(e.path(), dir / rel, ec);
            // Hard links can be refused, for example by the file system, and a plain copy then
            // serves as well, only slower.
            if (ec) fs::copy_file(e.path(), dir / rel);
        }
        // The stream is a temporary, closed at the end of this statement, so the manifest is
        // complete on disk before a loader opens it.
        std::ofstream(dir / "manifest.json") << m.dump();
    }
    // Removes the folder with its links. The compiled bundle's files remain, since each still has
    // its own name there.
    ~BrokenBundle() { fs::remove_all(dir); }
};

// Writes the manifest out, loads it and returns what the library check finds. The manifest must
// still load: a change that the loader refuses fails the test here and yields no findings, so a
// case has to break a rule of the check and not the format.
std::vector<Finding> check(const json& m) {
    BrokenBundle b(m);
    auto loaded = bundle::load(b.dir.string());
    EXPECT_TRUE(loaded) << loaded.problem().message();
    if (!loaded) return {};
    return checkLibrary(*loaded.value());
}

// Returns a reference into the manifest, so edits through it change `m`. Adding to the same
// placements array may move its elements and leave the reference dangling, so callers finish their
// edits and take their copy before they push. An unknown symbol or child ends in an exception.
json& placementOf(json& m, const std::string& symbol, const std::string& child) {
    for (auto& p : m["symbols"][symbol]["placements"])
        if (p.value("child", "") == child) return p;
    throw std::runtime_error("no placement " + child + " in " + symbol);
}

// Makes the first `n` covering drawings of a symbol take the pointer only where they show.
void uncover(json& m, const std::string& symbol, int n) {
    // The `hit` entry need not be text, so it is compared as a JSON value, and a missing one
    // counts as true. The count goes down only when an entry is erased, so other placements in
    // between do not use it up.
    for (auto& p : m["symbols"][symbol]["placements"])
        if (n > 0 && p.value("hit", json(true)) == "cover") p.erase("hit"), --n;
}

}  // namespace

TEST(Check, CompiledCourseMeetsEveryRule) {
    ASSERT_TRUE(fs::exists(kBundle / "manifest.json")) << "build the course first";
    auto loaded = bundle::load(kBundle.string());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    for (const auto& f : checkLibrary(*loaded.value())) ADD_FAILURE() << f.str();
    // checkBundle starts from the path and does its own loading, so it is asked as well as the
    // library check above; both must come back without findings.
    auto checked = checkBundle(kBundle.string());
    ASSERT_TRUE(checked) << checked.problem().message();
    EXPECT_TRUE(checked.value().empty());
}

// The logic's tables changed after the bundle was built: whichever row a class states its
// needs from moves (a frame, a label, a child's name, kind, symbol or labels, the frame a child
// is created on), the check of the bundle built before fails.
TEST(Check, ChangingAnyRowOfALogicTableFailsTheCheckOnTheBundleBuiltBefore) {
    auto loaded = bundle::load(kBundle.string());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    const engine::Library& lib = *loaded.value();
    engine::LogicRegistry registry;
    course::registerAll(registry);
    // With nothing registered the loop below would pass without testing anything.
    ASSERT_FALSE(registry.needs().empty());
    for (const auto& [symbol, needs] : registry.needs()) {
        // The unchanged needs must pass first. If they already failed, a finding on a changed copy
        // would say nothing about the change.
        for (const auto& f : checkNeeds(lib, needs)) ADD_FAILURE() << f.str();
        // Applies one edit to a fresh copy of the needs and expects at least one finding. The
        // symbol is captured by a copy of its own because structured bindings could not be
        // captured directly before C++20.
        auto caught = [&, symbol = symbol](const std::string& change, auto edit) {
            engine::ContentNeeds changed = needs;
            edit(changed);
            EXPECT_FALSE(checkNeeds(lib, changed).empty()) << symbol << ": " << change << " went unnoticed";
        };
        // Zero means that the class states no exact frame count, so there is nothing to move.
        if (needs.frames) caught("frame count", [](auto& n) { ++n.frames; });
        // A lower bound holds wherever the content has frames to spare; past its last frame it
        // must not.
        if (needs.leastFrames)
            caught("last frame reached", [&lib, symbol = symbol](auto& n) { n.leastFrames = lib.symbol(symbol)->frameCount + 1; });
        for (size_t i = 0; i < needs.labels.size(); ++i) {
            // A label without a frame is required by name alone. Its frame cannot be moved, but
            // the changed name below is still tried.
            if (needs.labels[i].frame) caught("label frame", [i](auto& n) { ++n.labels[i].frame; });
            caught("label name", [i](auto& n) { n.labels[i].name += "x"; });
        }
        for (size_t i = 0; i < needs.children.size(); ++i) {
            caught("child name", [i](auto& n) { n.children[i].instance += "x"; });
            // Any kind other than Clip becomes Clip, and Clip becomes Button, so the edited kind
            // always differs from the stated one.
            caught("child kind", [i](auto& n) {
                auto& k = n.children[i].kind;
                k = k == engine::Symbol::Kind::Clip ? engine::Symbol::Kind::Button : engine::Symbol::Kind::Clip;
            });
            if (!needs.children[i].symbol.empty()) caught("child symbol", [i](auto& n) { n.children[i].symbol += "x"; });
            for (size_t l = 0; l < needs.children[i].labels.size(); ++l)
                caught("child label", [i, l](auto& n) { n.children[i].labels[l] += "x"; });
            // Both ends of the range move together, so it keeps its length and only its position
            // is wrong. Children without a stated creation frame are left out.
            if (needs.children[i].appearsOn)
                caught("child's creation frame", [i](auto& n) { ++n.children[i].from, ++n.children[i].to; });
        }
    }
}

// The delay runs relate the countdown's labels to its end frames as a whole: a run given
// another end frame, or two settings trading labels, fails on the bundle built before.
TEST(Check, ChangingADelayRunFailsTheCheckOnTheBundleBuiltBefore) {
    auto loaded = bundle::load(kBundle.string());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    using Runs = std::vector<conversation::delaytime_8::Run>;
    // Copied from the compiled-in table into a vector, so that rows can be edited while the table
    // itself stays as it is.
    const Runs runs(conversation::delaytime_8::kRuns.begin(), conversation::delaytime_8::kRuns.end());
    for (const auto& f : checkDelayRuns(*loaded.value(), runs)) ADD_FAILURE() << f.str();
    for (size_t k = 0; k < runs.size(); ++k) {
        Runs later = runs, earlier = runs, traded = runs;
        ++later[k].endFrame;
        --earlier[k].endFrame;
        // Trades with the next run, and the last one trades with the first through the remainder.
        // All labels and end frames remain present, so only a check that relates the two can
        // notice. It takes at least two runs, since one alone would trade with itself.
        std::swap(traded[k].label, traded[(k + 1) % runs.size()].label);
        for (const auto& [change, changed] : {std::pair{"end frame later", later}, {"end frame earlier", earlier}, {"labels traded", traded}})
            EXPECT_FALSE(checkDelayRuns(*loaded.value(), changed).empty()) << "run " << k + 1 << ": " << change << " went unnoticed";
    }
}

// A line moved to the neighbouring track or lesson, or a track's labels numbered from another
// offset, fails on the bundle built before: each line's stretch, label and portrait follow
// these rows.
TEST(Check, ChangingATrackSpanOrALessonFailsTheCheckOnTheBundleBuiltBefore) {
    auto loaded = bundle::load(kBundle.string());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    const engine::Library& lib = *loaded.value();
    using Spans = std::vector<conversation::TrackSpan>;
    using Lessons = std::vector<conversation::Lesson>;
    const Spans spans(conversation::kTrackSpans.begin(), conversation::kTrackSpans.end());
    const Lessons lessons(conversation::kLessons.begin(), conversation::kLessons.end());
    for (const auto& f : checkLineStretches(lib, spans)) ADD_FAILURE() << f.str();
    for (const auto& f : checkLessonTable(lib, lessons)) ADD_FAILURE() << f.str();
    // The boundary after row k moved one line back or forward.
    auto moved = [](auto rows, size_t k, int by) {
        rows[k].lastLine += by;
        rows[k + 1].firstLine += by;
        return rows;
    };
    // Stops one row early, since the last row has no boundary after it. Writing k + 1 < size, and
    // not k < size - 1, also keeps an empty table from wrapping around in unsigned arithmetic.
    for (size_t k = 0; k + 1 < spans.size(); ++k)
        for (int by : {-1, 1})
            EXPECT_FALSE(checkLineStretches(lib, moved(spans, k, by)).empty()) << "track " << k + 1 << "'s last line moved by " << by << " went unnoticed";
    for (size_t k = 0; k < spans.size(); ++k) {
        Spans renumbered = spans;
        // The lines keep their track here and just the numbers in their cue labels shift by one,
        // which makes the check look for labels that belong to other lines.
        ++renumbered[k].cueNumberOffset;
        EXPECT_FALSE(checkLineStretches(lib, renumbered).empty()) << "track " << k + 1 << "'s label numbers went unnoticed";
    }
    for (size_t k = 0; k + 1 < lessons.size(); ++k)
        for (int by : {-1, 1})
            EXPECT_FALSE(checkLessonTable(lib, moved(lessons, k, by)).empty()) << "lesson " << k + 1 << "'s last line moved by " << by << " went unnoticed";
}

// A lesson choice that goes to another lesson, starts on another lesson's first line or moves
// a clip to a label the content lacks fails on the bundle built before.
TEST(Check, ChangingALessonChoiceFailsTheCheckOnTheBundleBuiltBefore) {
    auto loaded = bundle::load(kBundle.string());
    ASSERT_TRUE(loaded) << loaded.problem().message();
    using Choices = std::vector<shell::Symbol187_43::LessonChoice>;
    const Choices choices(shell::Symbol187_43::kChoices.begin(), shell::Symbol187_43::kChoices.end());
    for (const auto& f : checkLessonChoices(*loaded.value(), choices)) ADD_FAILURE() << f.str();
    const std::string unknownLabel = "nolabel";
    for (size_t k = 0; k < choices.size(); ++k) {
        // Each edit gets its own copy of the table and touches row k alone, so a finding can be
        // traced to that one change.
        auto caught = [&](const char* change, auto edit) {
            Choices changed = choices;
            edit(changed[k]);
            EXPECT_FALSE(checkLessonChoices(*loaded.value(), changed).empty()) << "lesson " << k + 1 << ": " << change << " went unnoticed";
        };
        caught("another lesson", [](auto& c) { ++c.lesson; });
        // Borrows the first line of another row: row 1 takes it from row 2, and all others take it
        // from row 1, so no row is given its own back. A choice without a first line has nothing
        // to exchange and is skipped.
        if (!choices[k].firstLine.empty())
            caught("another first line", [&](auto& c) { c.firstLine = choices[k == 1 ? 2 : 1].firstLine; });
        // The moves are changed one at a time, so a label that goes unchecked cannot hide behind
        // another that is caught.
        for (size_t m = 0; m < choices[k].moves.size(); ++m)
            caught("a move's label", [&, m](auto& c) { c.moves[m].label = unknownLabel; });
    }
}

TEST(Check, OneBrokenRuleOfEachKindIsReportedWithClipFrameAndRule) {
    ASSERT_TRUE(fs::exists(kBundle / "manifest.json")) << "build the course first";
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        // Both are compared for equality with the finding, so renaming a rule in the check means
        // changing it here too.
        std::string clip, rule;
        int frame;  // -1: any
    };
    const std::vector<Case> cases = {
        {"a control re-created on a later frame",
         [](json& m) {
             // Splits one placement into two that meet at frames 100 and 101. The control is on
             // screen throughout, yet a new instance takes over on 101, without the handler that
             // was attached on frame 4. That is why the finding is expected on 4 and not on 101.
             json& p = placementOf(m, "MainTimeline", "quizee");
             json second = p;
             p["to"] = 100;
             p.erase("keys");
             second["from"] = 101;
             second.erase("keys");
             m["symbols"]["MainTimeline"]["placements"].push_back(second);
         },
         "MainTimeline", "the logic's needs", 4},
        {"a control placed after its wiring frame",
         [](json& m) { json& p = placementOf(m, "MainTimeline", "record"); p["from"] = 44; p.erase("keys"); },
         "MainTimeline", "the logic's needs", 43},
        {"a cue label on a cue frame",
         [](json& m) { m["symbols"]["mysound_229"]["labels"]["s2"] = 173; },
         "mysound_229", "cue label", 173},
        {"a cue label on frame 1",
         [](json& m) { m["symbols"]["mysound3_231"]["labels"]["s234"] = 1; },
         "mysound3_231", "cue label", 1},
        {"two lines in one stretch",
         [](json& m) { m["symbols"]["mysound2_230"]["labels"]["s148"] = 200; /* inside the stretch of s147, 138..313 */ },
         "mysound2_230", "stretch", -1},
        {"a fixed cue frame moved",
         [](json& m) { m["symbols"]["mysound2_230"]["frameSets"]["cue"][0] = 138; },
         "mysound2_230", "fixed cue frame", 138},
        {"a narration cut off by its cue frame",
         [](json& m) {
             // Starting line003 on frame 290 leaves it too little room before the cue frame that
             // ends its stretch, and the finding names the frame where the sound starts.
             for (auto& sp : m["symbols"]["mysound_229"]["sounds"]) if (sp["sound"] == "line003") sp["frame"] = 290;
         },
         "mysound_229", "narration fits", 290},
        {"a grammar segment label before the previous cue frame",
         [](json& m) { m["symbols"]["l2_192"]["labels"]["l1"] = 1296; },
         "l2_192", "segment label", 1296},
        {"a grammar cue frame moved",
         [](json& m) { m["symbols"]["l6_198"]["frameSets"]["cue"][2] = 3160; },
         "l6_198", "grammar track", 0},
        {"the sounds' word timings left out", [](json& m) { m.erase("words"); }, "txtcon_3", "word timings", 1},
        {"a line showing other text than its narration is timed for",
         [](json& m) {
             // Changes the text of the line on frame 5 and leaves the word timings alone, so the
             // words shown no longer match the words that were timed.
             for (auto& p : m["symbols"]["txtcon_3"]["placements"])
                 if (p.value("from", 0) == 5 && p["text"].contains("readAlong")) p["text"]["text"] = "Something else entirely.";
         },
         "txtcon_3", "word timings", 5},
        {"a caption over the slide's text",
         [](json& m) {
             for (auto& p : m["symbols"]["Tween12_117"]["placements"])
                 if (p.contains("text") && p["text"].contains("readAlong")) p["text"]["y"] = 150;
         },
         "Tween12_117", "captions clear", 2},
        {"a line's portrait count broken",
         [](json& m) {
             // Takes one line out of one portrait set and puts it into another. No line is lost or
             // listed twice, so the mistake shows only when the portraits are compared with the
             // lesson table. The finding names frame 1.
             auto& sets = m["symbols"]["txtcon_3"]["frameSets"];
             auto& tom = sets["portrait:l1tom"];
             int line = tom[0];
             tom.erase(tom.begin());
             sets["portrait:nophoto"].push_back(line);
         },
         "txtcon_3", "lesson table", 1},
        {"the lesson menu re-created on a later frame",
         [](json& m) {
             // The same split as for quizee, here at 120 and 121. The menu has to be one instance
             // for the whole root timeline, and the finding is reported on frame 1.
             json& p = placementOf(m, "MainTimeline", "l1");
             json second = p;
             p["to"] = 120;
             p.erase("keys");
             second["from"] = 121;
             second.erase("keys");
             m["symbols"]["MainTimeline"]["placements"].push_back(second);
         },
         "MainTimeline", "placed once on the root", 1},
        {"the volume control placed after frame 1",
         [](json& m) { json& p = placementOf(m, "MainTimeline", "volumc"); p["from"] = 56; p.erase("keys"); },
         "MainTimeline", "placed once on the root", 1},
        {"the volume slider running to 100",
         [](json& m) { m["symbols"]["volume_slider"]["max"] = 100; m["symbols"]["volume_slider"]["value"] = 100; },
         "Symbol179_72", "volume range", 1},
        {"the portrait clip placed under a symbol without the resting logic",
         [](json& m) { placementOf(m, "MainTimeline", "persons")["symbol"] = "lessontitel_271"; },
         "MainTimeline", "the logic's needs", 1},
        {"an expected answer the learner could edit",
         [](json& m) { m["symbols"]["quiz_answer_5"]["editable"] = true; },
         "Symbol1copy9_247", "quiz field kind", 5},
        {"an answer field the learner cannot type into",
         [](json& m) { m["symbols"]["quiz_input"]["editable"] = false; },
         "Symbol1copy9_247", "quiz field kind", 1},
        {"items 6 and 7 expecting different phrases",
         [](json& m) { m["symbols"]["quiz_answer_7"]["text"] = "something else"; },
         "Symbol1copy9_247", "quiz answers", 0},
        {"a delay run ending on another setting's end frame",
         [](json& m) { m["symbols"]["delaytime_8"]["labels"]["t2"] = 100; },
         "delaytime_8", "delay runs", 100},
        {"the lesson menu created before txtcon",
         [](json& m) { placementOf(m, "MainTimeline", "l1")["depth"] = 5; },
         "MainTimeline", "start-up order", 1},
        {"a track created before txtcon on frame 1",
         [](json& m) { json& p = placementOf(m, "MainTimeline", "mysound"); p["from"] = 1; p["depth"] = 5; },
         "MainTimeline", "silent launch", 1},
        {"a tab's close control renamed",
         [](json& m) { placementOf(m, "Symbol3copy5_164", "movieClip_11")["child"] = "movieClip_111"; },
         "Symbol3copy5_164", "the logic's needs", 150},
        {"a picture label with the wrong case",
         [](json& m) { auto& l = m["symbols"]["conver1_scenes"]["labels"]; l["l3"] = l["L3"]; l.erase("L3"); },
         "conver1_scenes", "label", 0},
        {"a vocabulary label after its open frame",
         [](json& m) { m["symbols"]["Symbol139_199"]["labels"]["textls4"] = 99; },
         "Symbol139_199", "the logic's needs", 99},
        {"the lesson title without its start-up frame",
         [](json& m) {
             // Start-up rests the title on frame 15, so 14 frames are one too few. Placements that
             // begin after 14 are dropped and the others are cut to end there, so that nothing in
             // the symbol refers to a frame that no longer exists.
             json& title = m["symbols"]["lessontitel_271"];
             title["frames"] = 14;
             json kept = json::array();
             for (auto& p : title["placements"])
                 if (p.value("from", 1) <= 14) kept.push_back(p), kept.back()["to"] = std::min(p.value("to", 14), 14);
             title["placements"] = kept;
         },
         "lessontitel_271", "the logic's needs", 0},
        {"the About panel without a closing run",
         [](json& m) {
             // The opening run ends on frame 17. With that as the last frame, the exit click has
             // no frames left to play on its way back to frame 1.
             m["symbols"]["Symbol154_242"]["frames"] = 17;
             for (auto& p : m["symbols"]["Symbol154_242"]["placements"]) p.erase("keys");
         },
         "Symbol154_242", "the logic's needs", 0},
        {"the grammar area's track holder renamed",
         [](json& m) { placementOf(m, "grammar_area", "Gsoundg")["child"] = "Gsound"; },
         "grammar_area", "the logic's needs", 1},
        {"the grammar board one frame short",
         [](json& m) {
             // One frame fewer than the logic needs. Placements that ended on 365 are shortened
             // with it, which keeps them inside the symbol.
             m["symbols"]["Symbol131_97"]["frames"] = 364;
             for (auto& p : m["symbols"]["Symbol131_97"]["placements"]) if (p.value("to", 0) == 365) p["to"] = 364;
         },
         "Symbol131_97", "the logic's needs", 0},
        {"the quiz's backdrop taking the pointer only where it shows",
         [](json& m) { uncover(m, "Symbol148copy_245", 1); },
         "Symbol148copy_245", "panels cover", 3},
        {"the first vocabulary page's backdrop likewise",
         [](json& m) { uncover(m, "Symbol139_199", 1); },
         "Symbol139_199", "panels cover", 2},
        {"a closing grammar stage's deck open to clicks",
         [](json& m) { uncover(m, "stageg3_123", 1); },
         "stageg3_123", "panels cover", 12},
    };
    // Read once and copied for each case below, so the breaks do not add up from one case to the
    // next.
    const json original = readManifest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json m = original;
        c.breakIt(m);
        auto findings = check(m);
        // Looks for the expected finding among all that are reported. Others are allowed, since
        // one edit can breach several rules at once, and the message lists them all when the
        // expected one is absent.
        bool found = false;
        for (const auto& f : findings)
            if (f.clip == c.clip && f.rule == c.rule && (c.frame < 0 || f.frame == c.frame)) found = true;
        std::string all;
        for (const auto& f : findings) all += "\n  " + f.str();
        EXPECT_TRUE(found) << "expected " << c.clip << " / " << c.rule << " / frame " << c.frame << "; got:" << all;
    }
}

TEST(Check, BrokenBundleIsReportedWithTheBreachedRule) {
    ASSERT_TRUE(fs::exists(kBundle / "manifest.json")) << "build the course first";
    json m = readManifest();
    // Goes the whole way from a folder on disk to the printed line, whose form is fixed here as
    // clip, frame and rule. The table of cases above compares the fields of a finding but not how
    // it is worded.
    m["symbols"]["mysound_229"]["labels"]["s145"] = 19745;
    BrokenBundle b(m);
    auto checked = checkBundle(b.dir.string());
    ASSERT_TRUE(checked) << checked.problem().message();
    std::string all;
    for (const auto& f : checked.value()) all += f.str() + "\n";
    EXPECT_NE(all.find("mysound_229 frame 19745: cue label:"), std::string::npos) << all;
}

TEST(Check, UnloadableBundleIsAProblemNamingTheManifest) {
    // Relies on the temporary folder holding nothing of that name. The problem must name the
    // manifest inside the missing folder and not just the folder.
    auto checked = checkBundle((fs::temp_directory_path() / "no-such-bundle").string());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.problem().file, (fs::temp_directory_path() / "no-such-bundle" / "manifest.json").string());
}

TEST(Proc, ArgumentsReachTheProgramLiterally) {
    // Course text never passes through a shell: metacharacters arrive as they are.
    const std::string nasty = "x; rm -rf / $(reboot) `id` | cat > /tmp/owned";
    // The `test` program succeeds when both sides of = are equal, so this passes only if the text
    // arrives as one unchanged argument on each side. Split at its spaces or expanded, it would no
    // longer form a valid comparison.
    EXPECT_TRUE(run({"test", nasty, "=", nasty}));
    // The same program with unequal sides exits with a failure, which shows that the success above
    // comes from the comparison. The next line covers a program that cannot be started at all.
    EXPECT_FALSE(run({"test", nasty, "=", "x"}));
    EXPECT_FALSE(run({"no-such-program-coursec"}));
}

TEST(Check, QuizAnswerRules) {
    // Twenty answers that meet every rule: 3 of one word, 6 of two, 6 of three, 5 of four,
    // one capital at the start, one plain apostrophe, items 6 and 7 the same.
    const std::vector<std::string> good = {
        "went", "bought", "Monday", "was born", "did not", "have been", "have been", "is going", "took off",
        "would like to", "don't know where", "is going to", "has already left", "on the left", "as soon as",
        "in front of the", "at the end of", "as well as a", "a lot of people", "next to the door"};
    ASSERT_EQ(good.size(), 20u);
    // The list must be without problems to begin with, so that whatever a case below reports comes
    // from its one changed answer.
    EXPECT_TRUE(quizAnswerProblems(good).empty());
    // `item` is an index from 0, while the messages count from 1: index 6 is item 7, and changing
    // it to "had been" makes it differ from item 6 at index 5. `why` is a part of the expected
    // message.
    struct Case { size_t item; std::string answer; const char* why; };
    const Case cases[] = {
        {0, "went ", "space at an end"},
        {3, "was  born", "single spaces"},
        {10, "don\xE2\x80\x99t know where", "typographic apostrophe"},
        {1, "Bought", "begin with a capital letter"},
        {6, "had been", "items 6 and 7"},
        {8, "took off.", "closing punctuation"},
        {12, "has already gone away now", "words"},
        {13, "on the Left", "capital letter inside"},
    };
    for (const auto& c : cases) {
        auto a = good;
        a[c.item] = c.answer;
        auto problems = quizAnswerProblems(a);
        bool found = false;
        // A part of the message is enough, and further problems are allowed. Five words in place
        // of three, for instance, can also upset the number of answers of each length.
        for (const auto& p : problems) found |= p.find(c.why) != std::string::npos;
        EXPECT_TRUE(found) << c.why;
    }
}

namespace {

// Reads a colour written as # and six hex digits, two for each channel: "#16213a" gives 22, 33 and
// 58. A shorter string, such as the empty one textColourOf returns when it finds nothing, makes
// substr or stoi throw.
std::array<int, 3> rgbOf(const std::string& hex) {
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16), std::stoi(hex.substr(5, 2), nullptr, 16)};
}

// Relative luminance, from 0 for black to 1 for white. Each channel is first turned from its
// stored sRGB value into linear light, then weighted; the three weights add up to 1, with green
// counting most.
double luminance(const std::array<int, 3>& c) {
    double l[3];
    for (int i = 0; i < 3; ++i) {
        double v = c[i] / 255.0;
        l[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The colour of the first text of `sym` that is not a shadow, at `depth` (-1: any).
std::string textColourOf(const json& sym, int depth = -1) {
    // Black text is taken to be a shadow and passed over, so a symbol whose only text is black
    // gives an empty string.
    for (const auto& p : sym["placements"])
        if (p.contains("text") && p["text"]["color"] != "#000000" && (depth < 0 || p["depth"] == depth)) return p["text"]["color"];
    return "";
}

}  // namespace

TEST(Check, SwatchesPreviewTheirTintOfTheConversationTextAndEveryTintReads) {
    ASSERT_TRUE(fs::exists(kBundle / "manifest.json")) << "build the course first";
    const json m = readManifest();
    const json& symbols = m["symbols"];
    const std::string text = textColourOf(symbols["txtcon_3"], 4);  // the line text, above its shadow
    ASSERT_EQ(text.size(), 7u);
    const auto card = rgbOf("#16213a");  // the text card under txtcon
    // Starts with the untinted colour. The insertion below therefore fails both for a tint that
    // leaves the text as it was and for two swatches that lead to the same colour.
    std::set<std::array<int, 3>> seen = {rgbOf(text)};
    for (const auto& sw : shell::MainTimeline::kSwatches) {
        SCOPED_TRACE(std::string(sw.name));
        std::array<int, 3> tinted;
        // Runs the text colour through the swatch's own tint, channel by channel, so the expected
        // preview follows the table in the logic and is not written down a second time.
        for (int ch = 0; ch < 3; ++ch) tinted[ch] = sw.tint.apply(ch, float(rgbOf(text)[ch]));
        std::string swatchSymbol;
        for (const auto& p : symbols["MainTimeline"]["placements"])
            if (p.value("child", "") == sw.name) swatchSymbol = p["symbol"];
        // Stops here if no placement on the root carries the swatch's name, since the lookup below
        // would have no symbol to read.
        ASSERT_FALSE(swatchSymbol.empty());
        EXPECT_EQ(rgbOf(textColourOf(symbols[swatchSymbol])), tinted) << "the preview must show the tinted text";
        EXPECT_TRUE(seen.insert(tinted).second) << "the tint must change the text to a colour of its own";
        // The text is put above the line as the lighter colour, so text darker than the card gives
        // less than 1 and fails as well. The card's luminance is about 0.016, so a ratio of 4.5
        // asks for a tinted text of about 0.245 or more.
        const double contrast = (luminance(tinted) + 0.05) / (luminance(card) + 0.05);
        EXPECT_GE(contrast, 4.5) << "the tinted text must read on the card";
        // The accent bar stays visible under the tint too.
        const std::string bar = symbols["txtcon_mark"]["placements"][0]["shape"]["fill"];
        std::array<int, 3> barTinted;
        for (int ch = 0; ch < 3; ++ch) barTinted[ch] = sw.tint.apply(ch, float(rgbOf(bar)[ch]));
        // The bar is a shape and not something to be read, so a lower ratio is enough: 3 against
        // the same card asks for a luminance of about 0.147.
        EXPECT_GE((luminance(barTinted) + 0.05) / (luminance(card) + 0.05), 3.0) << bar;
    }
}
