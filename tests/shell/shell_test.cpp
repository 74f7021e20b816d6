// The root clip: start-up, wiring frames, life cycle and keys, section buttons, About panel
// and the small controls of the main screen.
#include <gtest/gtest.h>

#include <functional>

#include "course_fixture.h"
#include "shell/links.h"

namespace {

using fixture::Course;

TEST(StartUp, OpeningEndsOnTheFinishedMainScreenInItsStartUpState) {
    Course c;
    c.start();
    auto& s = c.services();
    EXPECT_EQ(c.engine().root()->currentFrame(), 203);
    EXPECT_FALSE(c.engine().root()->playing());
    EXPECT_EQ(s.displayMode, engine::DisplayMode::FullScreenInteractive);
    EXPECT_TRUE(s.keepAwake);
    EXPECT_TRUE(s.stageAligned);
    EXPECT_TRUE(s.exactFit);
    for (const char* hidden : {"movieClip_5", "movieClip_6", "timerr", "orangecolor", "witecolor", "bluecolor"})
        EXPECT_FALSE(c.clip(hidden).visible()) << hidden;
    EXPECT_TRUE(c.clip("a1").handCursor());
    EXPECT_EQ(c.line(), 327);
    EXPECT_FALSE(c.clip("txtcon").playing());
    EXPECT_EQ(c.clip("lessontitel").currentFrame(), 15);
    EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), 1);
    EXPECT_FALSE(c.clip("timerr/delaytime").playing());
    EXPECT_EQ(c.engine().mixer().transform().volume, 1.0);
}

TEST(StartUp, LaunchIsSilent) {
    Course c;
    c.start();
    for (const char* track : {"mysound", "mysound2", "mysound3"}) {
        EXPECT_EQ(c.clip(track).currentFrame(), 1) << track;
        EXPECT_FALSE(c.clip(track).playing()) << track;
    }
    // The wait comes after the tracks were found resting on frame 1, so a track or a pause that
    // started late would still show up, either as a changed line or as a sounding stream.
    c.tick(400);  // longer than any delay run: nothing advances by itself
    EXPECT_EQ(c.line(), 327);
    EXPECT_TRUE(c.engine().soundingStreams().empty());
}

// A control's click does nothing before the root frame that wires it, and works from there on.
struct WiringCase {
    const char* control;
    // Root frame whose action attaches the click handler. The test clicks once on the frame before
    // it and once on the frame itself, so a wrong number here fails in one direction or the other.
    int wiringFrame;
    // Puts the clip the click acts on into a state from which its effect can be told apart. It
    // runs before both clicks, so it has to work when repeated.
    std::function<void(Course&)> arrange;
    // Tells whether the click had its effect. It must be false straight after arrange, or the
    // first click would seem to have worked.
    std::function<bool(Course&)> took;
};

TEST(Wiring, ClicksBeforeAControlsWiringFrameDoNothing) {
    // Where a click restarts a clip, arrange parks that clip on a frame other than 2, so that
    // standing on frame 2 afterwards can only come from the click. For voc, which plays on from
    // where it stands, the clip is stopped on 5 and the sign is that it plays.
    const WiringCase cases[] = {
        {"quizee", 4, [](Course& c) { c.clip("quizehome").gotoAndStop(10); },
         [](Course& c) { return c.clip("quizehome").currentFrame() == 2; }},
        {"s1a", 12, [](Course&) {}, [](Course& c) { return !c.clip("txtcon").visible(); }},
        {"vocabulary", 37, [](Course& c) { c.clip("voc").gotoAndStop(5); },
         [](Course& c) { return c.clip("voc").playing(); }},
        {"record", 43, [](Course& c) { c.clip("Recordd").gotoAndStop(10); },
         [](Course& c) { return c.clip("Recordd").currentFrame() == 2; }},
        {"movieClip_5", 83,
         [](Course& c) {
             // A second click on clock would hide the control again, and hidden controls take no
             // clicks. As arrange runs twice, clock is clicked only while movieClip_5 is not
             // visible.
             if (!c.clip("movieClip_5").visible()) c.click("clock");
             c.setDelay("t1");
         },
         [](Course& c) { return c.clip("timerr").currentFrame() == 2; }},
        {"movieClip_6", 83,
         [](Course& c) {
             if (!c.clip("movieClip_5").visible()) c.click("clock");
             c.setDelay("t3");
         },
         [](Course& c) { return c.clip("timerr").currentFrame() == 2; }},
        {"website", 203, [](Course&) {}, [](Course& c) { return !c.services().openedUrls.empty(); }},
    };
    for (const WiringCase& w : cases) {
        SCOPED_TRACE(w.control);
        Course c;
        // Stops one frame short: quizee is wired on 4, so the first click falls on frame 3 and the
        // single tick below brings the root to 4.
        c.startTo(w.wiringFrame - 1);
        w.arrange(c);
        c.click(w.control);
        EXPECT_FALSE(w.took(c));
        c.tick();
        ASSERT_EQ(c.engine().root()->currentFrame(), w.wiringFrame);
        // Arranged afresh, because the tick may have moved the clip away from where the first
        // arrange left it.
        w.arrange(c);
        c.click(w.control);
        EXPECT_TRUE(w.took(c));
    }
}

TEST(LifeCycle, BackKeyIsCancelledAndOtherKeysAreLeftAlone) {
    Course c;
    c.start();
    // The result of keyDown tells whether a handler cancelled the key, so Back must give true and
    // Escape false. The exit code stays unset, which shows that neither key leaves the program.
    EXPECT_TRUE(c.engine().keyDown({engine::Key::Back}));
    EXPECT_FALSE(c.engine().keyDown({engine::Key::Escape}));
    EXPECT_FALSE(c.services().exitCode);
}

TEST(LifeCycle, NoticesStopAndPlayTheBackgroundSoundsWhereTheContentHasThem) {
    Course without;
    without.start();
    without.engine().deactivate();  // no `soundbackground`: nothing to act on
    without.engine().activate();

    // Only with this option does the content hold the two background sounds. The course above
    // lacks them, and there the same two notices must pass without a failure.
    Course c(fixture::Options{.soundBackground = true});
    c.start();
    c.engine().deactivate();
    EXPECT_FALSE(c.clip("soundbackground/soundown").playing());
    EXPECT_FALSE(c.clip("soundbackground/soundup").playing());
    c.engine().activate();
    EXPECT_TRUE(c.clip("soundbackground/soundown").playing());
    EXPECT_TRUE(c.clip("soundbackground/soundup").playing());
}

// Every section button opens its section first and then halts the narration: all three tracks
// stop where they stand and a pending pause is cancelled; the line stays.
TEST(Sections, EachSectionButtonOpensItsSectionThenHaltsTheNarration) {
    struct Case {
        const char* button;
        const char* section;
        int openedFrame;  // 0: plays on from where it stood
    };
    const Case cases[] = {{"a1", "grammar/grammer", 2}, {"quizee", "quizehome", 2}, {"vocabulary", "voc", 0},
                          {"record", "Recordd", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        Course c;
        c.start();
        c.chooseLesson(1);
        c.tick(10);
        // Choosing lesson 1 starts one track at most, so the other two and the pause are set going
        // by hand. Otherwise finding them stopped after the click would prove nothing.
        c.clip("mysound2").gotoAndPlay("s150");
        c.clip("mysound3").gotoAndPlay("s250");
        c.clip("timerr/delaytime").gotoAndPlay("t4");
        // Frame 7 is neither the rest frame nor the opened frame 2. A section that restarts shows
        // 2 after the click, and voc, with openedFrame 0, must still stand on 7.
        c.clip(k.section).gotoAndStop(7);
        // Taken just before the click and compared after it, which tells a track that stops where
        // it stands from one that is rewound.
        const int frames[3] = {c.clip("mysound").currentFrame(), c.clip("mysound2").currentFrame(),
                               c.clip("mysound3").currentFrame()};

        c.click(k.button);

        EXPECT_TRUE(c.clip(k.section).playing());
        EXPECT_EQ(c.clip(k.section).currentFrame(), k.openedFrame ? k.openedFrame : 7);
        const char* tracks[3] = {"mysound", "mysound2", "mysound3"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(c.clip(tracks[i]).playing()) << tracks[i];
            EXPECT_EQ(c.clip(tracks[i]).currentFrame(), frames[i]) << tracks[i];
        }
        EXPECT_EQ(c.clip("timerr/delaytime").currentFrame(), 1);
        EXPECT_FALSE(c.clip("timerr/delaytime").playing());
        c.tick(200);
        EXPECT_EQ(c.line(), 1);
    }
}

TEST(Sections, RecordAsksForTheMicrophoneOnlyWhileThePermissionIsMissing) {
    Course c;
    c.start();
    c.services().permissionGranted = false;
    // Two clicks, two requests: asking once does not keep the next click from asking again while
    // the permission is still missing.
    c.click("record");
    c.click("record");
    EXPECT_EQ(c.services().permissionRequests, 2);
    c.services().permissionGranted = true;
    c.click("record");
    EXPECT_EQ(c.services().permissionRequests, 2);
}

TEST(About, OpeningTheAboutPanelLetsTheConversationGoOn) {
    Course c;
    c.start();
    c.setDelay("t1");
    c.chooseLesson(1);
    c.tick(5);
    c.click("about");
    EXPECT_EQ(c.clip("aboutt").currentFrame(), 2);
    EXPECT_TRUE(c.clip("aboutt").playing());
    EXPECT_TRUE(c.clip("mysound").playing());
    EXPECT_GE(c.ticksUntil([&] { return c.line() == 2; }, 300), 0);
}

TEST(About, ExitClickPlaysTheClosingRunBackToTheRestFrame) {
    Course c;
    c.start();
    c.click("about");
    EXPECT_GE(c.ticksUntil([&] { return !c.clip("aboutt").playing(); }, 100), 0);
    ASSERT_EQ(c.clip("aboutt").currentFrame(), 17);
    EXPECT_TRUE(c.clip("aboutt/exitt3").handCursor());

    c.click("about");  // while open: the opening run again, up to frame 17
    EXPECT_EQ(c.clip("aboutt").currentFrame(), 2);
    EXPECT_GE(c.ticksUntil([&] { return !c.clip("aboutt").playing(); }, 100), 0);
    ASSERT_EQ(c.clip("aboutt").currentFrame(), 17);

    c.click("aboutt/exitt3");
    EXPECT_TRUE(c.clip("aboutt").playing());
    // The click only sets the clip playing, so the playhead still stands on 17 until the next
    // tick.
    EXPECT_EQ(c.clip("aboutt").currentFrame(), 17);
    c.tick();
    EXPECT_EQ(c.clip("aboutt").currentFrame(), 18);  // the open frame's action did not run again
    EXPECT_GE(c.ticksUntil([&] { return !c.clip("aboutt").playing(); }, 100), 0);
    EXPECT_EQ(c.clip("aboutt").currentFrame(), 1);
}

// Hover toggles play their clip as the pointer comes in and as it goes out.
TEST(MainScreen, HoverTogglesPlayOnTheWayInAndOut) {
    Course c;
    c.start();
    // The second toggle sits inside the About panel, so the panel is opened and left to come to
    // rest before the pointer is moved there.
    c.click("about");
    c.ticksUntil([&] { return !c.clip("aboutt").playing(); }, 100);
    for (const char* path : {"a1", "aboutt/exitt3"}) {
        SCOPED_TRACE(path);
        engine::Clip& toggle = c.clip(path);
        EXPECT_TRUE(toggle.handCursor());
        // Stopped before each crossing, so that playing afterwards can only be the work of that
        // crossing.
        toggle.stop();
        c.pointerTo(path);
        EXPECT_TRUE(toggle.playing());
        toggle.stop();
        c.pointerAway();
        EXPECT_TRUE(toggle.playing());
    }
}

TEST(MainScreen, TextToggleHidesAndShowsTheConversationWhichRunsOnUnseen) {
    Course c;
    c.start();
    c.setDelay("t1");
    c.chooseLesson(1);
    c.click("s1a");
    EXPECT_FALSE(c.clip("txtcon").visible());
    EXPECT_GE(c.ticksUntil([&] { return c.line() == 2; }, 300), 0);
    c.click("s1a");
    EXPECT_TRUE(c.clip("txtcon").visible());
}

TEST(MainScreen, LessonMovieStepsAndStaysAtItsEnds) {
    Course c;
    c.start();
    engine::Clip& movie = c.clip("lessonmovie");
    c.click("pervl");
    EXPECT_EQ(movie.currentFrame(), 1);
    // At one frame a click, five clicks lead from frame 1 to frame 6 at most. The movie may
    // therefore have no more than six frames for this to reach its end, and with fewer the spare
    // clicks show that it stays there.
    for (int i = 0; i < 5; ++i) c.click("nextl");
    EXPECT_EQ(movie.currentFrame(), movie.totalFrames());
    c.click("pervl");
    EXPECT_EQ(movie.currentFrame(), movie.totalFrames() - 1);
    EXPECT_FALSE(movie.playing());
}

TEST(MainScreen, ExitLeavesWithCodeZeroAndTheLinksOpenTheirAddresses) {
    Course c;
    c.start();
    c.click("exitb");
    // The fixture records the exit code and the test process lives on, which is why the links can
    // still be clicked afterwards.
    EXPECT_EQ(c.services().exitCode, 0);
    c.click("website");
    c.click("facebook");
    EXPECT_EQ(c.services().openedUrls, (std::vector<std::string>{shell::kWebsiteUrl, shell::kSocialUrl}));
    // If both addresses were the same, the comparison above could not notice the two buttons being
    // swapped.
    EXPECT_STRNE(shell::kWebsiteUrl, shell::kSocialUrl);
}

}  // namespace
