#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    std::vector<std::string> problems;
    auto v = readVoices((d.path / "voices.txt").string(), problems);
    EXPECT_EQ(v["l1al"].voice, "en-us+f2");
    EXPECT_EQ(v["l1al"].pitch, 60);
    EXPECT_EQ(v["l1bo"].voice, "en-us");
    EXPECT_FALSE(v.count("l1cy"));
    EXPECT_EQ(problems.size(), 2u);
}
