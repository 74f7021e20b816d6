#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "spelling.h"

namespace fs = std::filesystem;
using namespace coursec;

namespace {

struct Sources {
    fs::path path = fs::temp_directory_path() / ("coursec-spelling-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Sources() { fs::remove_all(path); }
    ~Sources() { fs::remove_all(path); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << text;
    }
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const auto& p : checkSpelling(path.string(), COURSE_DICTIONARY)) out.push_back(p.message());
        return out;
    }
};

}  // namespace

// A British spelling and a typo are refused by file, line and word; a name from the course's
// word list, contractions, hyphenated words, numbers and quoted words pass.
TEST(Spelling, RefusesBritishSpellingsAndTyposNamingFileLineAndWord) {
    Sources s;
    s.write("words.txt", "# names\nZorbo\n");
    s.write("lessons/lesson01.txt",
            "title: At the Station\n"
            "scene: A grey platform the check does not read.\n"
            "speaker zo: Zorbo | male | young | a colourful look nobody reads\n"
            "line zo: I don't like the colour of this ninety-nine dollar coat, Zorbo's friend said.\n"
            "line nophoto: Track 4, 10:30, \"ah\" and the 3rd trian.\n");
    const auto p = s.problems();
    ASSERT_EQ(p.size(), 2u) << ::testing::PrintToString(p);
    EXPECT_NE(p[0].find("lessons/lesson01.txt:4: 'colour'"), std::string::npos) << p[0];
    EXPECT_NE(p[0].find("'color'"), std::string::npos) << p[0];  // the suggestion
    EXPECT_NE(p[1].find("lessons/lesson01.txt:5: 'trian'"), std::string::npos) << p[1];
}

// Each kind of shown text is read, and only its shown part: the vocabulary's four fields, the
// grammar's headings, slides and narration, the quiz, help and About (not their comments),
// and the panels' own words.
TEST(Spelling, ReadsEveryShownTextAndOnlyThat) {
    Sources s;
    s.write("vocabulary/lesson01.txt", "# a favourite comment\nword: centre | noun | the middle | in the centre\n");
    s.write("grammar/topic1.txt", "topic: Habbits\ntrack: l1\nslide: Verbs\ntext: I practise\nsay: Good.\nrepeat: We organise it.\n");
    s.write("quiz/items.txt", "item 1: The train ____ at ten. (leave) | leavs\npage11: Well done!\n");
    s.write("help.txt", "# not shwon\nPress Play.\n---\nThe travelling voice.\n");
    s.write("about.txt", "Take your time and practice.\n");
    s.write("layout/panels.json", "{\"a\": {\"text\": \"Quiz: fill in the gapp\"}, \"b\": {\"text\": \"{{abuot}}\"}}\n");
    std::string all;
    for (const auto& p : s.problems()) all += p + "\n";
    for (const char* word : {"centre", "Habbits", "practise", "organise", "leavs", "travelling", "gapp"})
        EXPECT_NE(all.find("'" + std::string(word) + "'"), std::string::npos) << word << " not refused in\n" << all;
    for (const char* word : {"favourite", "shwon", "abuot"}) EXPECT_EQ(all.find(word), std::string::npos) << word << " read in\n" << all;
}

TEST(Spelling, AMissingDictionaryIsOneClearProblem) {
    Sources s;
    s.write("about.txt", "Hello.\n");
    const auto p = checkSpelling(s.path.string(), (s.path / "none").string());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].message().find("hunspell-en-us"), std::string::npos) << p[0].message();
}
