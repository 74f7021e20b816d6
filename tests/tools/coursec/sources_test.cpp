#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "art.h"
#include "compile.h"
#include "narration.h"
#include "sources.h"

namespace fs = std::filesystem;
using namespace coursec;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("coursec-src-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << text;
    }
};

}  // namespace

TEST(Sources, LessonsNumberLinesAcrossLessonsAndNamePortraits) {
    TempDir d;
    d.write("lessons/lesson02.txt", "title: Two\nspeaker bo: Bo | male | young | red hair\nline bo: Hi.\nline nophoto: A sign.\n");
    d.write("lessons/lesson01.txt", "title: One\nspeaker al: Al | female | adult | grey hair\nline al: Hello there.\n");
    Course c = readCourse(d.path.string());
    EXPECT_TRUE(c.problems.empty());
    auto lines = c.allLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->portrait, "l1al");
    EXPECT_EQ(lines[1]->number, 2);
    EXPECT_EQ(lines[1]->portrait, "l2bo");
    EXPECT_EQ(lines[2]->portrait, "nophoto");
}

TEST(Sources, ReportsBadRolesAndUndeclaredSpeakers) {
    TempDir d;
    d.write("lessons/lesson01.txt", "title: One\nline Al: Hello.\nline zed: Who?\nline x;rm: Bad.\n");
    Course c = readCourse(d.path.string());
    EXPECT_EQ(c.problems.size(), 3u);  // "Al" and "x;rm" are no roles; "zed" is not declared
}

TEST(Sources, GrammarFileMayHoldSeveralTracks) {
    TempDir d;
    d.write("grammar/topic4.txt",
            "topic: The future\ntrack: l4p1\nslide: A\nsay: One.\nsay: Two.\nslide: B\ntrack: l4p2\nslide: C\ntext: shown\nsay: Three.\n");
    Course c = readCourse(d.path.string());
    ASSERT_EQ(c.grammar.size(), 2u);
    EXPECT_EQ(c.grammar["l4p1"].slides.size(), 2u);
    EXPECT_EQ(c.grammar["l4p1"].slides[0].say, "One. Two.");
    ASSERT_EQ(c.grammar["l4p1"].slides[0].pieces.size(), 1u);
    EXPECT_EQ(c.grammar["l4p2"].topic, "The future");
    EXPECT_EQ(c.grammar["l4p2"].slides[0].text, std::vector<std::string>{"shown"});
}

TEST(Sources, QuizAnswersKeepTheirExactCharacters) {
    TempDir d;
    d.write("quiz/items.txt", "item 1: I ____ tea. | like\nitem 2: x ____ | it's  late \npage11: Rest.\n");
    Course c = readCourse(d.path.string());
    EXPECT_EQ(c.quiz[1].answer, "like");
    EXPECT_EQ(c.quiz[2].answer, "it's  late ");  // nothing trimmed or collapsed: the check sees it
    EXPECT_EQ(c.page11, "Rest.");
}

TEST(Sources, VoiceTableRejectsVoiceNamesThatAreNotPlainNames) {
    TempDir d;
    d.write("voices.txt", "l1al: espeak voice=en-us+f2 pitch=60\nl1bo: espeak voice=$(reboot)\nl1cy: shell\n");
    Problems problems;
    auto v = readVoices((d.path / "voices.txt").string(), problems);
    EXPECT_EQ(v["l1al"].voice, "en-us+f2");
    EXPECT_EQ(v["l1al"].pitch, 60);
    EXPECT_FALSE(v.count("l1bo"));
    EXPECT_FALSE(v.count("l1cy"));
    EXPECT_EQ(problems.size(), 2u);
}

TEST(Sources, RepeatLinesBecomePiecesOfTheirOwnBetweenJoinedSayLines) {
    TempDir d;
    d.write("grammar/topic1.txt", "topic: T\ntrack: l1\nslide: A\nsay: One.\nsay: Two.\nrepeat: She works.\nrepeat: He watches.\nsay: Three.\n");
    Course c = readCourse(d.path.string());
    const auto& pieces = c.grammar["l1"].slides.at(0).pieces;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "One. Two.");
    EXPECT_FALSE(pieces[0].repeat);
    EXPECT_EQ(pieces[1].text, "She works.");
    EXPECT_TRUE(pieces[1].repeat && pieces[2].repeat);
    EXPECT_EQ(pieces[3].text, "Three.");
    EXPECT_EQ(c.grammar["l1"].slides[0].say, "One. Two. She works. He watches. Three.");
}

TEST(Sources, VoiceTableReadsEverySettingOfEachEngine) {
    TempDir d;
    d.write("voices.txt",
            "narrator: festival speed=0.8 f0=180 formant=0.95\nl1al: flite voice=rms f0=120 stretch=1.1 pace=0.95\nl1bo: mbrola\n"
            "l1cy: flite loud\nl1di: festival voice=ked\n");
    Problems problems;
    auto v = readVoices((d.path / "voices.txt").string(), problems);
    EXPECT_DOUBLE_EQ(v["narrator"].speed, 0.8);
    EXPECT_EQ(v["narrator"].voice, "slt_hts");
    EXPECT_EQ(v["narrator"].f0, 180);
    EXPECT_DOUBLE_EQ(v["narrator"].formant, 0.95);
    EXPECT_EQ(v["l1al"].voice, "rms");
    EXPECT_EQ(v["l1al"].f0, 120);
    EXPECT_DOUBLE_EQ(v["l1al"].stretch, 1.1);
    EXPECT_DOUBLE_EQ(v["l1al"].pace, 0.95);
    EXPECT_EQ(v["l1di"].voice, "ked");
    EXPECT_FALSE(v.count("l1bo"));
    EXPECT_EQ(problems.size(), 2u);   // the unknown engine and the setting without '='
}

TEST(Sources, VoiceTableRefusesSettingsThatMoveFormantsOrLeaveTheSafeRange) {
    struct Case { const char* line; const char* problem; };
    const Case cases[] = {
        {"l1al: flite voice=rms shift=200", "shift moves the formants"},
        {"l1al: festival formant=1.2", "formant 1.200 lies outside 0.92 to 1.08"},
        {"l1al: festival formant=0.85", "formant 0.850 lies outside"},
        {"l1al: festival f0=30", "f0 must lie between 60 and 400"},
        {"l1al: festival voice=awb", "festival voice must be slt_hts, kal or ked"},
        {"l1al: flite stretch=0", "speeds must be above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir d;
        d.write("voices.txt", std::string(c.line) + "\n");
        Problems problems;
        readVoices((d.path / "voices.txt").string(), problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].message().find(c.problem), std::string::npos) << problems[0].message();
    }
}

TEST(Sources, OnlyTheVoicesThatCannotSpeakAtAPitchGoThroughThePitchChange) {
    Problems problems;
    TempDir d;
    d.write("voices.txt", "a: flite voice=slt f0=210\nb: flite voice=rms f0=120\nc: festival f0=200 speed=0.8\nd: flite voice=slt f0=200 formant=0.95\n"
                          "e: flite voice=kal16\n");
    auto v = readVoices((d.path / "voices.txt").string(), problems);
    EXPECT_FALSE(v["a"].changesVoice());   // flite speaks at its own f0
    EXPECT_TRUE(v["b"].changesVoice());    // rms keeps its pitch whatever it is told
    EXPECT_TRUE(v["c"].changesVoice());
    EXPECT_TRUE(v["d"].changesVoice());    // formants
    EXPECT_FALSE(v["e"].changesVoice());
    // The raw engine keeps the engine and voice, none of the settings.
    EXPECT_EQ(v["c"].raw().describe(), Voice{}.describe());
    EXPECT_EQ(v["d"].raw().voice, "slt");
    EXPECT_EQ(v["d"].raw().f0, 0);
    EXPECT_DOUBLE_EQ(v["d"].raw().formant, 1.0);
}

TEST(Lexicon, RespellsWholeWordsOnlyIgnoringCaseLongestFirst) {
    TempDir d;
    d.write("lexicon.txt", "# comment\n-est = E S T\n'll = apostrophe L L\nMrs = Missus\nMrs. Green = Missus Green\n204 = two oh four\nbroken line\n");
    Problems problems;
    Lexicon lex = readLexicon((d.path / "lexicon.txt").string(), problems);
    EXPECT_EQ(problems.size(), 1u);
    struct Case { const char* written; const char* spoken; };
    const Case cases[] = {
        {"Short adjectives add -est: the cheapest.", "Short adjectives add E S T: the cheapest."},
        {"The short form is 'll, as in I'll.", "The short form is apostrophe L L, as in I'll."},
        {"mrs. green and MRS Clarke", "Missus Green and Missus Clarke"},
        {"room 204, not 2045", "room two oh four, not 2045"},
        {"Mrsville stays", "Mrsville stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(respell(c.written, lex), c.spoken) << c.written;
}

// A sound spelling changes how a voice says the words, not which words a listener hears.
TEST(Lexicon, SoundSpellingsAreSpokenButNotTheWordsSaid) {
    TempDir d;
    d.write("lexicon.txt", "Dr. = Doctor\nExcuse me ~ Excuze me\nan excuse~ bad\n");
    Problems problems;
    const Lexicon spoken = readLexicon((d.path / "lexicon.txt").string(), problems);
    ASSERT_EQ(problems.size(), 1u);   // "~" needs a space either side
    EXPECT_NE(problems[0].file.find("lexicon.txt:3"), std::string::npos);
    const Lexicon said = readLexicon((d.path / "lexicon.txt").string(), problems, false);
    EXPECT_EQ(respell("Excuse me, Dr. Hill. No excuse.", spoken), "Excuze me, Doctor Hill. No excuse.");
    EXPECT_EQ(respell("Excuse me, Dr. Hill. No excuse.", said), "Excuse me, Doctor Hill. No excuse.");
}

// The scene picture follows the scene table, not the words of the lesson's description: an
// office whose window looks onto a park has a floor, and only a park gets grass.
TEST(Scenes, PictureFollowsTheTableNotTheDescription) {
    TempDir d;
    d.write("lessons/lesson01.txt", "title: One\nscene: A hotel office with a window onto a park.\nline nophoto: Hi.\n");
    d.write("lessons/lesson02.txt", "title: Two\nscene: An empty room.\nline nophoto: Hi.\n");
    d.write("scenes.txt", "lesson 1: indoor | floor | park-view desk\nlesson 2: outdoor | grass | tree\n");
    Course c = readCourse(d.path.string());
    ASSERT_TRUE(c.problems.empty()) << c.problems.front().message();
    const std::string office = sceneSvg(c.lessons[0]), park = sceneSvg(c.lessons[1]);
    const std::string grass = "<rect y='250' width='640' height='110' fill='#7cc36e'/>";
    EXPECT_EQ(office.find(grass), std::string::npos);
    EXPECT_NE(park.find(grass), std::string::npos);
    EXPECT_EQ(c.lessons[0].picture.props, (std::vector<std::string>{"park-view", "desk"}));
}

TEST(Scenes, RowsThatCannotBeDrawnAndLessonsWithoutARowAreProblems) {
    const std::pair<const char*, const char*> cases[] = {
        {"lesson 1: indoor | floor | unicorn\n", "no prop 'unicorn'"},
        {"lesson 1: inside | floor | desk\n", "setting must be indoor or outdoor"},
        {"lesson 1: indoor | sand | desk\n", "no ground 'sand'"},
        {"lesson 1: indoor | floor\n", "SETTING | GROUND | PROPS"},
        {"lesson 7: indoor | floor | desk\n", "names no lesson"},
        {"", "lesson 1 has no scene picture"},
    };
    for (auto [table, problem] : cases) {
        SCOPED_TRACE(table);
        TempDir d;
        d.write("lessons/lesson01.txt", "title: One\nline nophoto: Hi.\n");
        d.write("scenes.txt", table);
        Course c = readCourse(d.path.string());
        ASSERT_FALSE(c.problems.empty());
        EXPECT_NE(c.problems.front().message().find(problem), std::string::npos) << c.problems.front().message();
    }
}

namespace {

std::string square(int w, int h) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "'><rect width='100%' height='100%' fill='red'/></svg>";
}

}  // namespace

// Pictures shown together share pages that hold nothing else, each page no larger than its
// group needs: a screen uploads only the pages of what it shows. Pictures never drawn smaller
// than they are need no smaller levels, and so no power-of-two page.
TEST(Art, EachGroupOnSmallPagesOfItsOwn) {
    TempDir dir;
    dir.write("art/icons/play.svg", square(16, 16));
    dir.write("art/icons/stop.svg", square(16, 16));
    Problems problems;
    std::vector<Picture> pictures = readArt((dir.path / "art").string(), problems);
    ASSERT_TRUE(problems.empty());
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].group, "icons");
    pictures.push_back({"scene_1", square(100, 50), "generated", "scene_1", false});
    pictures.push_back({"portrait_l1anna", square(40, 40), "generated", "portraits_l1"});

    const ArtResult art = buildAtlases(pictures, (dir.path / "out").string());
    ASSERT_TRUE(art.problems.empty());
    ASSERT_EQ(art.atlases.size(), 3u);
    const auto& b = art.bitmaps;
    EXPECT_EQ(b.at("icons_play").atlas, b.at("icons_stop").atlas);
    EXPECT_NE(b.at("icons_play").atlas, b.at("scene_1").atlas);
    EXPECT_NE(b.at("scene_1").atlas, b.at("portrait_l1anna").atlas);
    const AtlasOut& scene = art.atlases[size_t(b.at("scene_1").atlas)];
    EXPECT_EQ(scene.width, 100);
    EXPECT_EQ(scene.height, 50);
    EXPECT_EQ(scene.levels, 1);
    const AtlasOut& icons = art.atlases[size_t(b.at("icons_play").atlas)];
    EXPECT_EQ(icons.width * icons.height, 64 * 16) << "side by side with a gutter between, to powers of two";
    const auto &play = b.at("icons_play"), &stop = b.at("icons_stop");
    EXPECT_GE(std::abs(play.x - stop.x) + std::abs(play.y - stop.y), 16 + 2) << "apart by a gutter";
    EXPECT_EQ(icons.width & (icons.width - 1), 0) << "a power of two, keeping its smaller levels";
    EXPECT_EQ(icons.levels, 4);
    EXPECT_TRUE(fs::exists(dir.path / "out" / scene.file));
}

// Every grammar track is given, with a slide for each segment; only a track that drives no deck
// of its own (l4p2, l4p3) may come with none, and then it carries no narration.
TEST(Sources, GrammarTracksNeedTheirSlidesUnlessTheyDriveNoDeck) {
    const std::map<std::string, int> full = {{"l1", 8}, {"l2", 3}, {"l3", 3}, {"l4p1", 3}, {"l4p2", 7}, {"l4p3", 13}, {"l5", 3}, {"l6", 6}};
    struct Case { const char* name; std::map<std::string, int> slides; std::string refused; };
    const Case cases[] = {
        {"every track narrated", full, ""},
        {"l4p2 and l4p3 silent", [&] { auto m = full; m["l4p2"] = 0; m["l4p3"] = 0; return m; }(), ""},
        {"l4p2 short of slides", [&] { auto m = full; m["l4p2"] = 2; return m; }(), "grammar track l4p2 has 2 slides"},
        {"a deck's track silent", [&] { auto m = full; m["l1"] = 0; return m; }(), "grammar track l1 has 0 slides"},
        {"a track missing", [&] { auto m = full; m.erase("l6"); return m; }(), "grammar track l6 is given in no grammar file"},
    };
    for (const auto& c : cases) {
        TempDir d;
        std::string text = "topic: All\n";
        for (const auto& [track, n] : c.slides) {
            text += "track: " + track + "\n";
            for (int k = 0; k < n; ++k) text += "slide: S\nsay: Hello.\n";
        }
        d.write("grammar/topic1.txt", text);
        Problems p = grammarTrackProblems(readCourse(d.path.string()));
        if (c.refused.empty()) {
            EXPECT_TRUE(p.empty()) << c.name << ": " << (p.empty() ? "" : p[0].message());
        } else {
            ASSERT_EQ(p.size(), 1u) << c.name;
            EXPECT_NE(p[0].message().find(c.refused), std::string::npos) << c.name << ": " << p[0].message();
        }
    }
}
