// The volume slider and the colour swatches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "course_fixture.h"

namespace {

using fixture::Course;

// Peak by absolute value, so that negative swings count too. An empty buffer gives 0 and so reads
// as silence.
float loudest(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Reads a logic field by name. A field that holds something other than a double makes std::get
// throw, and an unknown name fails the test and gives -1, which no volume or pan expected here
// equals.
double fieldValue(const engine::Clip& clip, const std::string& name) {
    for (const engine::Field& f : clip.logic()->fields())
        if (f.name == name) return std::get<double>(f.value);
    ADD_FAILURE() << "no field " << name;
    return -1;
}

TEST(Volume, FollowsThumbDragsOnlyAndZeroSilencesEverything) {
    Course c;
    c.host().mixAudio(true);
    c.start();
    engine::Clip& volume = c.clip("volume");
    engine::Slider& slider = *c.clip("volume/sc").slider();
    c.chooseLesson(1);  // line 1's narration carries a steady tone
    c.tick();
    const float full = loudest(c.engine().tickAudio());
    EXPECT_GT(full, 0.0f);  // full loudness, although the slider shows half
    EXPECT_EQ(fieldValue(volume, "voltransform.volume"), 1.0);

    slider.dragTo(0);
    c.tick();
    EXPECT_EQ(loudest(c.engine().tickAudio()), 0.0f);
    EXPECT_EQ(fieldValue(volume, "voltransform.volume"), 0.0);
    EXPECT_EQ(fieldValue(volume, "voltransform.pan"), 0.0);

    slider.setValue(1);  // no drag: no change
    c.tick();
    EXPECT_EQ(loudest(c.engine().tickAudio()), 0.0f);

    // Loudness follows the slider in proportion, so 0.5 must give half the peak measured at full
    // volume. The tone has to be steady for two peaks taken at different ticks to be comparable.
    slider.dragTo(0.5);
    c.tick();
    EXPECT_NEAR(loudest(c.engine().tickAudio()), full / 2, 1e-4);
}

// A swatch's tint as it reaches a drawn pixel of the conversation text.
struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

Pixel drawn(Course& c, Pixel in) {
    // Looks up the text by the address of its placement, so the colour is the one the display list
    // really carries and not just the tint set on txtcon.
    const engine::Placement* text = &c.clip("txtcon").symbol().placements.front();
    for (const engine::DrawItem& item : c.engine().displayList().items) {
        if (item.placement != text) continue;
        return {item.color.apply(0, float(in.r)), item.color.apply(1, float(in.g)), item.color.apply(2, float(in.b))};
    }
    ADD_FAILURE() << "the conversation text is not drawn";
    return {};
}

void showSwatches(Course& c) {
    c.click("color");
    ASSERT_TRUE(c.clip("orangecolor").visible());
}

TEST(Colour, EachSwatchTintsTheTextExactly) {
    struct Case {
        const char* swatch;
        Pixel in, out;
    };
    // The inputs sit where rounding and limits show. Blue multiplies red so strongly that 1
    // already becomes 255 while 0 stays 0. White turns 25 into 250, but 26 would give 260 and is
    // held at 255.
    const Case cases[] = {
        {"orangecolor", {200, 100, 50}, {199, 48, 4}},
        {"orangecolor", {0, 0, 0}, {0, 0, 0}},
        {"bluecolor", {0, 10, 20}, {0, 10, 20}},
        {"bluecolor", {1, 10, 20}, {255, 10, 20}},
        {"witecolor", {25, 26, 0}, {250, 255, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.swatch);
        Course c;
        c.start();
        showSwatches(c);
        c.click(k.swatch);
        EXPECT_EQ(drawn(c, k.in), k.out);
    }
}

TEST(Colour, EachChoiceReplacesTheWholeTintWhichStaysAcrossLines) {
    Course c;
    c.start();
    showSwatches(c);
    c.click("orangecolor");
    c.click("bluecolor");
    engine::ColorTransform blue;
    // Only the red factor differs from the identity. The comparison covers the whole transform, so
    // anything left over from orange in green or blue would fail it.
    blue.mul[0] = 16711680.0f;
    EXPECT_EQ(c.clip("txtcon").tint(), blue);
    c.chooseLesson(3);
    c.click("nextb");
    EXPECT_EQ(c.clip("txtcon").tint(), blue);
}

TEST(Colour, ColorTogglesTheSwatchesAndHiddenSwatchesTakeNoClicks) {
    Course c;
    c.start();
    c.click("witecolor");  // hidden since frame 1
    EXPECT_TRUE(c.clip("txtcon").tint().isIdentity());
    showSwatches(c);
    for (const char* s : {"witecolor", "bluecolor"}) EXPECT_TRUE(c.clip(s).visible());
    c.click("witecolor");
    c.click("color");
    for (const char* s : {"orangecolor", "witecolor", "bluecolor"}) EXPECT_FALSE(c.clip(s).visible());
    // Read after the swatches are hidden again, so the next click on orange must leave exactly
    // this tint in place.
    const engine::ColorTransform white = c.clip("txtcon").tint();
    c.click("orangecolor");
    EXPECT_EQ(c.clip("txtcon").tint(), white);
}

}  // namespace
