// The main screen, once its opening has run, changes nothing while nobody touches it: no clip
// that is drawn moves (the hover toggles loop on one still look), so nothing needs drawing.
#include "course_driver.h"

namespace course_test {
namespace {

TEST(MainScreen, StaysStillWhileNobodyTouchesIt) {
    Course c;
    c.open();
    c.tick(24);
    const engine::DisplayList shown = c.engine().displayList();
    const uint64_t revision = c.engine().visualRevision();
    c.tick(24 * 20);
    EXPECT_EQ(c.engine().visualRevision(), revision);
    EXPECT_EQ(c.engine().displayList(), shown);
    EXPECT_TRUE(c.sounding().empty());
    // The lesson buttons still play (they are hover toggles), on their still look.
    EXPECT_TRUE(c.playing("l1/lesson1"));
}

}  // namespace
}  // namespace course_test
