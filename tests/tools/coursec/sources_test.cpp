/*
 * Exercises the readers of the course sources (lessons, grammar, quiz, voices, lexicon, scenes and
 * scene props) and the drawing and atlas packing that follow. Most tests write small source texts
 * into a TempDir, read them through the reader concerned and compare either the values or the
 * Problems collected. Readers add their faults to that list instead of throwing, so tests check
 * how many there are as well as their wording. courseOf and voicesOf wrap these steps for a whole
 * course and for a voice table. The scene tests share kSceneProps, whose svg ids let a prop be
 * found in the drawn text.
 */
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

// A directory that lives as long as the object. Its path depends only on the random seed and the
// name of the running test, so two of them alive in one test would be the same directory, and the
// second would empty the first. courseOf and voicesOf each make their own: do not call them while
// a test holds one.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("coursec-src-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same seed and test name give the same path again, so files left by a run that died
        // before its destructor must go first.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << text;
    }
    std::string file(const std::string& rel) const { return (path / rel).string(); }
};

// A scene props table of a few props, one of each layer.
constexpr const char* kSceneProps = R"({"grounds": {"floor": "#d9b98f", "grass": "#7cc36e"},
  "props": {"desk": {"draw": ["<rect id='desk'/>"]}, "tree": {"draw": ["<circle id='tree'/>"]},
            "hill": {"layer": "far", "draw": ["<ellipse id='hill'/>"]},
            "park-view": {"layer": "window", "draw": ["<rect id='park-view'/>"]}}})";

// The course read from source files written afresh: each a path below the sources and its text.
using Files = std::vector<std::pair<std::string, std::string>>;
// The props table is written first, so that scene rows have props and grounds to name; an entry of
// files with the same path would replace it. The directory is gone when this returns, and only
// what readCourse has read into the Course remains.
Course courseOf(const Files& files) {
    TempDir d;
    d.write("art/scene-props.json", kSceneProps);
    for (const auto& [rel, text] : files) d.write(rel, text);
    return readCourse(d.path.string());
}

// A voice table read from its text, with the problems it gave.
struct VoiceTable {
    std::map<std::string, Voice> voices;
    Problems problems;
};
VoiceTable voicesOf(const std::string& text) {
    TempDir d;
    d.write("voices.txt", text);
    VoiceTable t;
    t.voices = readVoices(d.file("voices.txt"), t.problems);
    return t;
}

}  // namespace

// The files are given with lesson 2 first, so the order of the lines must come from the lesson
// numbers. Lesson 1 has one line, which makes Bo's the second of the course. A portrait is named
// from lesson and role, l2 and bo giving l2bo, while nophoto stays as it is and needs no speaker
// line.
TEST(Sources, LessonsNumberLinesAcrossLessonsAndNamePortraits) {
    Course c = courseOf({{"lessons/lesson02.txt", "title: Two\nspeaker bo: Bo | male | young | red hair\nline bo: Hi.\nline nophoto: A sign.\n"},
                         {"lessons/lesson01.txt", "title: One\nspeaker al: Al | female | adult | grey hair\nline al: Hello there.\n"}});
    EXPECT_TRUE(c.problems.empty());
    auto lines = c.allLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->portrait, "l1al");
    EXPECT_EQ(lines[1]->number, 2);
    EXPECT_EQ(lines[1]->portrait, "l2bo");
    EXPECT_EQ(lines[2]->portrait, "nophoto");
}

// The topic stands once at the top and holds for both tracks, and each track line starts a new
// list of slides. Slide B has neither say nor text and still counts, so l4p1 has two slides.
TEST(Sources, GrammarFileMayHoldSeveralTracks) {
    Course c = courseOf({{"grammar/topic4.txt",
                          "topic: The future\ntrack: l4p1\nslide: A\nsay: One.\nsay: Two.\nslide: B\ntrack: l4p2\nslide: C\ntext: shown\nsay: Three.\n"}});
    ASSERT_EQ(c.grammar.size(), 2u);
    EXPECT_EQ(c.grammar["l4p1"].slides.size(), 2u);
    EXPECT_EQ(c.grammar["l4p1"].slides[0].say, "One. Two.");
    // Two say lines in a row are one piece of narration, not two.
    ASSERT_EQ(c.grammar["l4p1"].slides[0].pieces.size(), 1u);
    EXPECT_EQ(c.grammar["l4p2"].topic, "The future");
    EXPECT_EQ(c.grammar["l4p2"].slides[0].text, std::vector<std::string>{"shown"});
}

// The one space after the bar belongs to the separator and is dropped; what follows it is kept as
// written. So the answer to item 2 holds both its inner double space and the space at its end.
TEST(Sources, QuizAnswersKeepTheirExactCharacters) {
    Course c = courseOf({{"quiz/items.txt", "item 1: I ____ tea. | like\nitem 2: x ____ | it's  late \npage11: Rest.\n"}});
    EXPECT_EQ(c.quiz[1].answer, "like");
    EXPECT_EQ(c.quiz[2].answer, "it's  late ");  // nothing trimmed or collapsed: the check sees it
    EXPECT_EQ(c.page11, "Rest.");
}

// Only neighbouring say lines are joined. A repeat line closes the piece before it and is a piece
// by itself even next to another repeat, so the five lines give 4 pieces: One and Two together,
// two repeats, and Three. The slide's say still holds all the text in order, the repeats included.
TEST(Sources, RepeatLinesBecomePiecesOfTheirOwnBetweenJoinedSayLines) {
    Course c = courseOf({{"grammar/topic1.txt", "topic: T\ntrack: l1\nslide: A\nsay: One.\nsay: Two.\nrepeat: She works.\nrepeat: He watches.\nsay: Three.\n"}});
    const auto& pieces = c.grammar["l1"].slides.at(0).pieces;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "One. Two.");
    EXPECT_FALSE(pieces[0].repeat);
    EXPECT_EQ(pieces[1].text, "She works.");
    EXPECT_TRUE(pieces[1].repeat && pieces[2].repeat);
    EXPECT_EQ(pieces[3].text, "Three.");
    EXPECT_EQ(c.grammar["l1"].slides[0].say, "One. Two. She works. He watches. Three.");
}

// Each engine appears with settings of its own, and the narrator names no voice, which shows the
// festival default slt_hts. The espeak voice shows that a name may hold '-' and '+'.
TEST(Sources, VoiceTableReadsEverySettingOfEachEngine) {
    const VoiceTable t = voicesOf("narrator: festival speed=0.8 f0=180 formant=0.95\nl1al: flite voice=rms f0=120 stretch=1.1 pace=0.95\n"
                                  "l1di: festival voice=ked\nl1es: espeak voice=en-us+f2 pitch=60\n");
    ASSERT_TRUE(t.problems.empty()) << t.problems.front().message();
    // A copy, because operator[] of a map may insert and so cannot be used on the const table.
    auto v = t.voices;
    EXPECT_DOUBLE_EQ(v["narrator"].speed, 0.8);
    EXPECT_EQ(v["narrator"].voice, "slt_hts");
    EXPECT_EQ(v["narrator"].f0, 180);
    EXPECT_DOUBLE_EQ(v["narrator"].formant, 0.95);
    EXPECT_EQ(v["l1al"].voice, "rms");
    EXPECT_EQ(v["l1al"].f0, 120);
    EXPECT_DOUBLE_EQ(v["l1al"].stretch, 1.1);
    EXPECT_DOUBLE_EQ(v["l1al"].pace, 0.95);
    EXPECT_EQ(v["l1di"].voice, "ked");
    EXPECT_EQ(v["l1es"].voice, "en-us+f2");
    EXPECT_EQ(v["l1es"].pitch, 60);
}

// The cases part a pitch the engine can produce itself from one that must be made afterwards: slt
// with f0 alone needs no change, but the same voice with a formant other than 1 does. Voice e sets
// neither and is left alone.
TEST(Sources, OnlyTheVoicesThatCannotSpeakAtAPitchGoThroughThePitchChange) {
    auto v = voicesOf("a: flite voice=slt f0=210\nb: flite voice=rms f0=120\nc: festival f0=200 speed=0.8\nd: flite voice=slt f0=200 formant=0.95\n"
                      "e: flite voice=kal16\n").voices;
    EXPECT_FALSE(v["a"].changesVoice());   // flite speaks at its own f0
    EXPECT_TRUE(v["b"].changesVoice());    // rms keeps its pitch whatever it is told
    EXPECT_TRUE(v["c"].changesVoice());
    EXPECT_TRUE(v["d"].changesVoice());    // formants
    EXPECT_FALSE(v["e"].changesVoice());
    // The raw engine keeps the engine and voice, none of the settings.
    EXPECT_EQ(v["c"].raw().describe(), Voice{}.describe());
    // What made d need the change is back at its neutral value: f0 0 for no pitch asked for, and
    // formant 1.0.
    EXPECT_EQ(v["d"].raw().voice, "slt");
    EXPECT_EQ(v["d"].raw().f0, 0);
    EXPECT_DOUBLE_EQ(v["d"].raw().formant, 1.0);
}

// The entries overlap on purpose. Mrs is also the start of Mrs. Green, so the longer entry has to
// be tried first, or the full stop would be left standing in the middle of the name. Entries may
// begin with a sign rather than a letter, as -est and 'll do, and the whole-word rule has to hold
// for these too.
TEST(Lexicon, RespellsWholeWordsOnlyIgnoringCaseLongestFirst) {
    TempDir d;
    d.write("lexicon.txt", "# comment\n-est = E S T\n'll = apostrophe L L\nMrs = Missus\nMrs. Green = Missus Green\n204 = two oh four\n");
    Problems problems;
    Lexicon lex = readLexicon(d.file("lexicon.txt"), problems);
    ASSERT_TRUE(problems.empty()) << problems.front().message();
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
    // Read with sound spellings, as the voice needs them. The third line is refused and reported,
    // but the two good lines before it still take effect.
    const Lexicon spoken = readLexicon((d.path / "lexicon.txt").string(), problems);
    ASSERT_EQ(problems.size(), 1u);   // "~" needs a space either side
    EXPECT_NE(problems[0].file.find("lexicon.txt:3"), std::string::npos);
    // The false leaves out the "~" entries and keeps the "=" ones, so Dr. still becomes Doctor in
    // both. This read adds to the same problems list, which is why its size is checked before this
    // point.
    const Lexicon said = readLexicon((d.path / "lexicon.txt").string(), problems, false);
    // The entry is the two words Excuse me, so the lone excuse at the end keeps its spelling in
    // both readings.
    EXPECT_EQ(respell("Excuse me, Dr. Hill. No excuse.", spoken), "Excuze me, Doctor Hill. No excuse.");
    EXPECT_EQ(respell("Excuse me, Dr. Hill. No excuse.", said), "Excuse me, Doctor Hill. No excuse.");
}

// The scene picture follows the scene table, not the words of the lesson's description: an
// office whose window looks onto a park has a floor, and only a park gets grass.
TEST(Scenes, PictureFollowsTheTableNotTheDescription) {
    // Each description is at odds with its row in the table: lesson 1 speaks of a park but has the
    // ground floor, and lesson 2 speaks of a room but has grass outdoors. A picture drawn from the
    // words would fail both checks below.
    Course c = courseOf({{"lessons/lesson01.txt", "title: One\nscene: A hotel office with a window onto a park.\nline nophoto: Hi.\n"},
                         {"lessons/lesson02.txt", "title: Two\nscene: An empty room.\nline nophoto: Hi.\n"},
                         {"scenes.txt", "lesson 1: indoor | floor | park-view desk\nlesson 2: outdoor | grass | tree\n"}});
    ASSERT_TRUE(c.problems.empty()) << c.problems.front().message();
    Problems drawing;
    const std::string office = sceneSvg(c.lessons[0], c.sceneProps, drawing), park = sceneSvg(c.lessons[1], c.sceneProps, drawing);
    EXPECT_TRUE(drawing.empty());
    // The ground as the scene draws it, with the grass colour of kSceneProps. A change to that
    // colour or to the ground's rectangle has to be made here too.
    const std::string grass = "<rect y='250' width='640' height='110' fill='#7cc36e'/>";
    EXPECT_EQ(office.find(grass), std::string::npos);
    EXPECT_NE(park.find(grass), std::string::npos);
    // The props keep the order in which the row names them.
    EXPECT_EQ(c.lessons[0].picture.props, (std::vector<std::string>{"park-view", "desk"}));
}

// Each bad line of a source gives one problem, naming the file and the line (a speaker missing
// from the lesson, the lesson file alone) and what is wrong; what it refused is not read, so a
// refused scene row leaves its lesson without a picture, which is said too.
TEST(Sources, EachBadLineIsOneProblemNamingWhereAndWhat) {
    struct Expected {
        std::string where, what;
    };
    // The last entry of files is the source under check, and its name decides which reader runs.
    // Files it depends on, such as a lesson for a scene row, go before it.
    struct Case {
        const char* name;
        Files files;
        std::vector<Expected> problems;
        // Left empty where the row makes no claim about the voice, as for a setting without '=' or
        // a shift; the table is then not looked at.
        std::string refusedVoice;  // a voice the table must not hold
    };
    const std::string lesson = "title: One\nline nophoto: Hi.\n";
    const Case cases[] = {
        {"roles that are no roles, and a speaker not declared",
         {{"lessons/lesson01.txt", "title: One\nline Al: Hello.\nline zed: Who?\nline x;rm: Bad.\n"}},
         {{"lessons/lesson01.txt:2", "role must be a-z0-9"},
          {"lessons/lesson01.txt:4", "role must be a-z0-9"},
          {"lessons/lesson01.txt:3", "line by undeclared speaker 'zed'"}}},
        {"a prop that cannot be drawn", {{"lessons/lesson01.txt", lesson}, {"scenes.txt", "lesson 1: indoor | floor | unicorn\n"}},
         {{"scenes.txt:1", "no prop 'unicorn'"}, {"scenes.txt", "lesson 1 has no scene picture"}}},
        {"a setting neither indoor nor outdoor", {{"lessons/lesson01.txt", lesson}, {"scenes.txt", "lesson 1: inside | floor | desk\n"}},
         {{"scenes.txt:1", "setting must be indoor or outdoor"}, {"scenes.txt", "lesson 1 has no scene picture"}}},
        {"a ground that cannot be drawn", {{"lessons/lesson01.txt", lesson}, {"scenes.txt", "lesson 1: indoor | sand | desk\n"}},
         {{"scenes.txt:1", "no ground 'sand'"}, {"scenes.txt", "lesson 1 has no scene picture"}}},
        {"a scene row short of a part", {{"lessons/lesson01.txt", lesson}, {"scenes.txt", "lesson 1: indoor | floor\n"}},
         {{"scenes.txt:1", "SETTING | GROUND | PROPS"}, {"scenes.txt", "lesson 1 has no scene picture"}}},
        {"a scene of no lesson",
         {{"lessons/lesson01.txt", lesson}, {"scenes.txt", "lesson 1: indoor | floor | desk\nlesson 7: indoor | floor | desk\n"}},
         {{"scenes.txt:2", "names no lesson"}}},
        {"a lesson without a scene", {{"lessons/lesson01.txt", lesson}, {"scenes.txt", ""}},
         {{"scenes.txt", "lesson 1 has no scene picture"}}},
        {"a voice name that is no plain name", {{"voices.txt", "l1al: flite\nl1bo: espeak voice=$(reboot)\n"}},
         {{"voices.txt:2", "l1bo: bad voice name"}}, "l1bo"},
        {"an engine that is none of the three", {{"voices.txt", "l1cy: shell\n"}},
         {{"voices.txt:1", "engine must be festival, flite or espeak"}}, "l1cy"},
        {"a setting without '='", {{"voices.txt", "l1cy: flite loud\n"}}, {{"voices.txt:1", "setting without '=': loud"}}},
        {"a shift, which moves the formants", {{"voices.txt", "l1al: flite voice=rms shift=200\n"}},
         {{"voices.txt:1", "shift moves the formants"}}},
        {"formants raised beyond the safe range", {{"voices.txt", "l1al: festival formant=1.2\n"}},
         {{"voices.txt:1", "formant 1.200 lies outside 0.92 to 1.08"}}, "l1al"},
        {"formants lowered beyond the safe range", {{"voices.txt", "l1al: festival formant=0.85\n"}},
         {{"voices.txt:1", "formant 0.850 lies outside"}}, "l1al"},
        {"a pitch out of range", {{"voices.txt", "l1al: festival f0=30\n"}}, {{"voices.txt:1", "f0 must lie between 60 and 400"}}, "l1al"},
        {"a festival voice it does not have", {{"voices.txt", "l1al: festival voice=awb\n"}},
         {{"voices.txt:1", "festival voice must be slt_hts, kal or ked"}}, "l1al"},
        {"a speed of nothing", {{"voices.txt", "l1al: flite stretch=0\n"}}, {{"voices.txt:1", "speeds must be above 0"}}, "l1al"},
        {"a lexicon line without ' = '", {{"lexicon.txt", "Mrs = Missus\nbroken line\n"}},
         {{"lexicon.txt:2", "expected 'written = spoken'"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir d;
        d.write("art/scene-props.json", kSceneProps);
        for (const auto& [rel, text] : k.files) d.write(rel, text);
        const std::string source = k.files.back().first;
        Problems problems;
        std::map<std::string, Voice> voices;
        // Voices and lexicon are read by themselves, so the many other sources a course needs
        // cannot add problems to the count. Lessons and scenes go through readCourse, because a
        // scene row can be checked only against the lessons it names.
        if (source == "voices.txt") voices = readVoices(d.file(source), problems);
        else if (source == "lexicon.txt") readLexicon(d.file(source), problems);
        else problems = readCourse(d.path.string()).problems;
        // All messages together, shown if the count is wrong, so that an unexpected problem can be
        // seen at once.
        std::string all;
        for (const auto& p : problems) all += "\n" + p.message();
        // This has to stop the case: the loop below uses one index for both lists and would run
        // past the end of the shorter one.
        ASSERT_EQ(problems.size(), k.problems.size()) << all;
        for (size_t i = 0; i < problems.size(); ++i) {
            const std::string message = problems[i].message();
            // rfind from position 0 finds the text only at the very start, so the message must
            // begin with the full path. An expected place without a line number also matches a
            // message that goes on with one.
            EXPECT_EQ(message.rfind(d.file(k.problems[i].where), 0), 0u) << message;
            EXPECT_NE(message.find(k.problems[i].what), std::string::npos) << message;
        }
        if (!k.refusedVoice.empty()) EXPECT_FALSE(voices.count(k.refusedVoice));
    }
}

namespace {

// The caller owns the directory, so it can outlive the read, and problems are added to the
// caller's list.
SceneProps scenePropsFrom(TempDir& d, const std::string& json, Problems& problems) {
    d.write("art/scene-props.json", json);
    return readSceneProps((d.path / "art" / "scene-props.json").string(), problems);
}

// Draws a single prop straight from its steps, with no table or file between, and fails the test
// if drawing reports a problem. h is the number that a lesson's variation passes to the
// expressions.
std::string drawn(const std::string& steps, unsigned h) {
    Problems problems;
    const std::string svg = drawProp({"p", PropLayer::ground, nlohmann::ordered_json::parse(steps)}, h, "test", problems);
    EXPECT_TRUE(problems.empty()) << problems.front().message();
    return svg;
}

}  // namespace

// Indoors a window view stands under the window's bars and a far prop behind the ground;
// outdoors there is no window, and its view is not drawn.
TEST(Scenes, EachPropStandsInItsLayer) {
    TempDir d;
    Problems problems;
    const SceneProps props = scenePropsFrom(d, kSceneProps, problems);
    ASSERT_TRUE(problems.empty()) << problems.front().message();
    // The picture is outdoor or not, then the ground, then the props. Here they are named nearly
    // in reverse of the order expected in the drawing, so that order can come only from their
    // layers.
    Lesson indoor{.number = 1, .title = "One", .picture = {false, "floor", {"desk", "hill", "park-view"}}};
    Lesson outdoor{.number = 2, .title = "Two", .picture = {true, "grass", {"park-view", "tree"}}};
    const std::string in = sceneSvg(indoor, props, problems), out = sceneSvg(outdoor, props, problems);
    // SVG paints later elements over earlier ones, so a smaller position in the text means further
    // back. The path fragment belongs to the window's bars, the rectangle to the ground.
    EXPECT_TRUE(problems.empty());
    const size_t bars = in.find("M480 50 V190"), ground = in.find("<rect y='250'");
    // Both marks must be found before they are compared: npos is the largest size_t, so park-view
    // would count as lying before bars that were never drawn.
    ASSERT_NE(bars, std::string::npos);
    ASSERT_NE(ground, std::string::npos);
    EXPECT_LT(in.find("park-view"), bars);
    EXPECT_LT(bars, in.find("hill"));
    EXPECT_LT(in.find("hill"), ground);
    EXPECT_GT(in.find("desk"), ground);
    EXPECT_EQ(out.find("park-view"), std::string::npos);
    EXPECT_GT(out.find("tree"), out.find("<rect y='250' width='640' height='110' fill='#7cc36e'/>"));
}

TEST(SceneProps, StepsRepeatsAndExpressionsDrawTheirSvg) {
    // Numbers are whole and the operators bind as in C: 6 / 4 is 1, 1 % 5 is 1, and 20 - 1 gives
    // 19. With h = 100 the shift gives 25, whose rest by 10 is 5. A repeat without "as" counts in
    // i from 0, so the outer passes set n to 1 and then 2, which gives one inner pass and then
    // two. A repeat of 0 passes draws nothing and leaves its neighbours in place.
    const struct { const char* steps; unsigned h; const char* svg; } cases[] = {
        {R"(["<a x='{1 + 2 * 3}' y='{(1 + 2) * 3}' z='{20 - 6 / 4 % 5}'/>"])", 0, "<a x='7' y='9' z='19'/>"},
        {R"(["<a v='{(h >> 2) % 10}' w='{1 << 3}' n='{-h}'/>"])", 100, "<a v='5' w='8' n='-100'/>"},
        // Each pass works its lets out again and takes the next item of each cycle.
        {R"([{"repeat": 3, "as": "k", "let": {"x": "k * 10"}, "cycle": {"c": ["red", "blue"]}, "draw": ["<r x='{x}' fill='{c}'/>"]}])", 0,
         "<r x='0' fill='red'/><r x='10' fill='blue'/><r x='20' fill='red'/>"},
        // An inner repeat counts by what the outer pass worked out.
        {R"x([{"repeat": 2, "let": {"n": "i + 1"}, "draw": [{"repeat": "n", "as": "j", "draw": ["({i},{j})"]}]}])x", 0, "(0,0)(1,0)(1,1)"},
        {R"(["a", {"repeat": "h", "draw": ["b"]}, "c"])", 0, "ac"},
    };
    for (const auto& c : cases) EXPECT_EQ(drawn(c.steps, c.h), c.svg) << c.steps;
}

// Every step is checked as the table is read, also one a lesson's variation would never reach
// (a repeat of no passes at h = 0).
TEST(SceneProps, FaultsAreProblemsOfTheTableNamingTheProp) {
    // h / h is refused for its form, not its value: the right side of / and % must be a whole
    // number written out, and h % 0 shows that 0 is not accepted either. Names are checked for
    // kind as well as presence, so the text c cannot be used in a sum.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"draw": ["<a x='{y}'/>"]})", "no 'y' here"},
        {R"({"draw": [{"repeat": "h", "draw": ["{nope}"]}]})", "no 'nope' here"},
        {R"({"draw": [{"repeat": 2, "cycle": {"c": ["a"]}, "draw": ["{c + 1}"]}]})", "'c' is a text, not a number"},
        {R"({"draw": ["{h / h}"]})", "the right side of / must be a whole number"},
        {R"({"draw": ["{h % 0}"]})", "the right side of % must be a whole number"},
        {R"({"draw": ["<a x='{1 + }'/>"]})", "a number is missing"},
        {R"({"draw": ["<a x='{1'/>"]})", "a '{' without its '}'"},
        {R"({"draw": ["{(1 + 2}"]})", "a '(' without its ')'"},
        {R"({"draw": ["{1 2}"]})", "'2' stands where an operator or the end belongs"},
        {R"({"layer": "sky", "draw": []})", "layer 'sky' is none of ground, far, window"},
        {R"({"draw": [42]})", "a step is an SVG text or a repeat"},
        {R"({"draw": [{"repeat": 2, "times": 3, "draw": []}]})", "a repeat has no \"times\""},
        {R"({"draw": [{"repeat": 2, "cycle": {"c": []}, "draw": []}]})", "cycle 'c' must be a list of texts"},
        {R"({"layer": "far"})", "a prop needs \"draw\""},
    };
    for (auto [prop, problem] : cases) {
        SCOPED_TRACE(prop);
        TempDir d;
        Problems problems;
        // The faulty prop is the only one in an otherwise sound table, so the one problem expected
        // can come only from it.
        const SceneProps props = scenePropsFrom(d, std::string(R"({"grounds": {}, "props": {"lamp": )") + prop + "}}", problems);
        // A prop with a fault is left out of the table altogether, not kept in part.
        EXPECT_TRUE(props.props.empty());
        ASSERT_EQ(problems.size(), 1u);
        const std::string message = problems.front().message();
        EXPECT_NE(message.find("scene-props.json"), std::string::npos) << message;
        EXPECT_NE(message.find("prop 'lamp': "), std::string::npos) << message;
        EXPECT_NE(message.find(problem), std::string::npos) << message;
    }
}

TEST(SceneProps, AMissingOrMalformedTableIsAProblem) {
    // A null stands for no file at all, which differs from a file that breaks off in the middle.
    // The third table has its grounds but no props, and the same message covers the lack of
    // either.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "the table of scene props is missing"},
        {"{\"grounds\": {}, ", "parse error"},
        {R"({"grounds": {}})", "needs a \"grounds\" object"},
        {R"({"grounds": {"sand": 3}, "props": {}})", "ground 'sand': its colour must be a text"},
    };
    for (auto [json, problem] : cases) {
        SCOPED_TRACE(json ? json : "no file");
        TempDir d;
        Problems problems;
        // Without a text nothing is written, so the new directory is empty and the path given to
        // the reader does not exist.
        if (json) scenePropsFrom(d, json, problems);
        else readSceneProps((d.path / "scene-props.json").string(), problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems.front().message().find(problem), std::string::npos) << problems.front().message();
    }
}

// A count that grows with a lesson's variation cannot run away: that lesson's scene has a
// problem, the others draw.
TEST(SceneProps, ARepeatBeyondItsLimitIsAProblemOfTheScene) {
    // The steps themselves are sound, so the fault appears only when h is known, at drawing time.
    // That is why the problem names the scene as well as the prop.
    const SceneProp prop{"crowd", PropLayer::ground, nlohmann::ordered_json::parse(R"([{"repeat": "h", "draw": ["x"]}])")};
    Problems problems;
    EXPECT_EQ(drawProp(prop, 3, "scene of lesson 1", problems), "xxx");
    EXPECT_TRUE(problems.empty());
    // Beyond the limit the prop draws nothing at all; it is not cut down to the number of passes
    // allowed.
    EXPECT_EQ(drawProp(prop, 5000, "scene of lesson 2", problems), "");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().message().find("scene of lesson 2"), std::string::npos);
    EXPECT_NE(problems.front().message().find("prop 'crowd': a repeat of 5000 passes"), std::string::npos) << problems.front().message();
}

namespace {

// An svg of exactly w by h, filled to its edges, so the sizes of the pages can be worked out from
// the numbers passed in.
std::string square(int w, int h) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "'><rect width='100%' height='100%' fill='red'/></svg>";
}

}  // namespace

// Pictures shown together share pages that hold nothing else, each page no larger than its
// group needs: a screen uploads only the pages of what it shows. Pictures never drawn smaller
// than they are need no smaller levels, and so no power-of-two page.
TEST(Art, EachGroupOnSmallPagesOfItsOwn) {
    // The two icons come from files and take their group from the folder and their name from
    // folder and file, icons_play for icons/play.svg. The other two pictures are added by hand, as
    // generated ones.
    TempDir dir;
    dir.write("art/icons/play.svg", square(16, 16));
    dir.write("art/icons/stop.svg", square(16, 16));
    Problems problems;
    std::vector<Picture> pictures = readArt((dir.path / "art").string(), problems);
    ASSERT_TRUE(problems.empty());
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].group, "icons");
    // The false at the end marks a picture that needs no smaller levels. The portrait leaves that
    // field at its default.
    pictures.push_back({"scene_1", square(100, 50), "generated", "scene_1", false});
    pictures.push_back({"portrait_l1anna", square(40, 40), "generated", "portraits_l1"});

    const ArtResult art = buildAtlases(pictures, (dir.path / "out").string());
    ASSERT_TRUE(art.problems.empty());
    // Three groups, icons, scene_1 and portraits_l1, so three pages, although all four pictures
    // are small enough to fit together on one.
    ASSERT_EQ(art.atlases.size(), 3u);
    const auto& b = art.bitmaps;
    EXPECT_EQ(b.at("icons_play").atlas, b.at("icons_stop").atlas);
    EXPECT_NE(b.at("icons_play").atlas, b.at("scene_1").atlas);
    EXPECT_NE(b.at("scene_1").atlas, b.at("portrait_l1anna").atlas);
    // A bitmap's atlas is an index into the list of atlases.
    const AtlasOut& scene = art.atlases[size_t(b.at("scene_1").atlas)];
    // Without smaller levels the page is exactly the picture, 100 by 50, and is not rounded up to
    // 128 by 64.
    EXPECT_EQ(scene.width, 100);
    EXPECT_EQ(scene.height, 50);
    EXPECT_EQ(scene.levels, 1);
    const AtlasOut& icons = art.atlases[size_t(b.at("icons_play").atlas)];
    // Two icons of 16 and a gutter of 2 need 34, which rounds up to 64; the other side stays 16.
    // The product leaves open whether they lie in a row or in a column.
    EXPECT_EQ(icons.width * icons.height, 64 * 16) << "side by side with a gutter between, to powers of two";
    const auto &play = b.at("icons_play"), &stop = b.at("icons_stop");
    // Side by side, one coordinate differs by at least 16 + 2 and the other may be equal, so the
    // sum of both differences works for a row and for a column.
    EXPECT_GE(std::abs(play.x - stop.x) + std::abs(play.y - stop.y), 16 + 2) << "apart by a gutter";
    // A power of two has a single bit set, so it shares none with the number below it: 64 & 63 is
    // 0, while 100 & 99 is 96.
    EXPECT_EQ(icons.width & (icons.width - 1), 0) << "a power of two, keeping its smaller levels";
    EXPECT_EQ(icons.levels, 4);
    EXPECT_TRUE(fs::exists(dir.path / "out" / scene.file));
}

// Every grammar track is given, with a slide for each segment; only a track that drives no deck
// of its own (l4p2, l4p3) may come with none, and then it carries no narration.
TEST(Sources, GrammarTracksNeedTheirSlidesUnlessTheyDriveNoDeck) {
    // The number of slides each track needs. The cases below copy this map and change only what
    // they are about, so each refusal has a single cause.
    const std::map<std::string, int> full = {{"l1", 8}, {"l2", 3}, {"l3", 3}, {"l4p1", 3}, {"l4p2", 7}, {"l4p3", 13}, {"l5", 3}, {"l6", 6}};
    // An empty refused means that the tracks must be accepted.
    struct Case { const char* name; std::map<std::string, int> slides; std::string refused; };
    // For l4p2 it is all or nothing: 0 slides pass and 7 pass, but 2 are refused. A track with 0
    // slides is still named in the file, which is not the same as l6 being erased and never named.
    const Case cases[] = {
        {"every track narrated", full, ""},
        {"l4p2 and l4p3 silent", [&] { auto m = full; m["l4p2"] = 0; m["l4p3"] = 0; return m; }(), ""},
        {"l4p2 short of slides", [&] { auto m = full; m["l4p2"] = 2; return m; }(), "grammar track l4p2 has 2 slides"},
        {"a deck's track silent", [&] { auto m = full; m["l1"] = 0; return m; }(), "grammar track l1 has 0 slides"},
        {"a track missing", [&] { auto m = full; m.erase("l6"); return m; }(), "grammar track l6 is given in no grammar file"},
    };
    for (const auto& c : cases) {
        // All tracks go into one grammar file under one topic. Each slide gets a say line, and a
        // count of 0 leaves the bare track line.
        std::string text = "topic: All\n";
        for (const auto& [track, n] : c.slides) {
            text += "track: " + track + "\n";
            for (int k = 0; k < n; ++k) text += "slide: S\nsay: Hello.\n";
        }
        // Only the problems of the grammar tracks are looked at here, so it does not matter that
        // this course has no lessons, quiz or voices.
        Problems p = grammarTrackProblems(courseOf({{"grammar/topic1.txt", text}}));
        if (c.refused.empty()) {
            EXPECT_TRUE(p.empty()) << c.name << ": " << (p.empty() ? "" : p[0].message());
        } else {
            ASSERT_EQ(p.size(), 1u) << c.name;
            EXPECT_NE(p[0].message().find(c.refused), std::string::npos) << c.name << ": " << p[0].message();
        }
    }
}
