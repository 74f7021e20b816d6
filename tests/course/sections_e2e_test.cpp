// The vocabulary pages and the quiz on the compiled course: the page follows the lesson menu,
// and the quiz's answers arrive from the course itself.
#include "course_driver.h"

namespace course_test {
namespace {

TEST(VocabularyOnTheCourse, OpensAndClosesThePageOfTheLessonChosenLast) {
    Course c;
    c.open();
    EXPECT_EQ(c.frame("voc"), 1);
    c.chooseLesson(7);
    EXPECT_EQ(c.label("voc"), "textls7");
    ASSERT_TRUE(c.click("vocabulary"));
    c.tick(40);
    EXPECT_EQ(c.frame("voc"), 182);
    EXPECT_FALSE(c.playing("voc"));
    ASSERT_TRUE(c.click("voc/exitt"));
    c.tick(40);
    EXPECT_EQ(c.label("voc"), "textls7");
    EXPECT_FALSE(c.playing("voc"));
}

TEST(QuizOnTheCourse, ChecksAndShowsTheCoursesAnswers) {
    Course c;
    c.open();
    ASSERT_TRUE(c.click("quizee"));
    c.tick(40);
    ASSERT_EQ(c.frame("quizehome"), 15);
    const std::string pages = "quizehome/levelqiz/";
    ASSERT_EQ(c.frame("quizehome/levelqiz"), 1);
    EXPECT_EQ(c.label(pages + "ansewer"), "n");

    c.clickTimes(pages + "nextp", 4);
    ASSERT_EQ(c.frame("quizehome/levelqiz"), 5);
    engine::Clip& entry = c.clip(pages + "input_txt5");
    c.engine().focus(&entry);
    c.engine().textInput("didn\u2019t feel");  // the typographic apostrophe is another character
    ASSERT_TRUE(c.click(pages + "s5"));
    EXPECT_EQ(c.label(pages + "ansewer"), "w");

    ASSERT_TRUE(c.click(pages + "ca5"));
    EXPECT_EQ(c.clip(pages + "c5").textField()->text(), "didn't feel");
    EXPECT_EQ(c.label(pages + "ansewer"), "n");

    entry.textField()->selectAll();
    c.engine().focus(&entry);
    c.engine().textInput("didn't feel");
    ASSERT_TRUE(c.click(pages + "s5"));
    EXPECT_EQ(c.label(pages + "ansewer"), "c");

    ASSERT_TRUE(c.click("quizehome/exitt3"));
    c.tick(40);
    EXPECT_EQ(c.frame("quizehome"), 2);
    EXPECT_FALSE(c.playing("quizehome"));
}

}  // namespace
}  // namespace course_test
