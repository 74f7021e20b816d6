// course-sim on the demo bundle, with a small logic class bound to its root so that clicks,
// drags, the microphone and the device services have something to act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bundle/audio.h"
#include "bundle/bundle.h"
#include "platform/headless/sim.h"

using nlohmann::json;

namespace {

// Root logic of the demo for these tests: the button opens an address, counts its clicks
// and, from the third, leaves; the slider sets the volume; the microphone fills a buffer.
class DemoRoot : public engine::Logic<DemoRoot> {
public:
    explicit DemoRoot(engine::Clip& c) : Logic(c) { action(24, &DemoRoot::wire); }
    std::vector<engine::Field> fields() const override {
        return {{"clicks", double(clicks_)}, {"recorded", engine::ByteCount{recorded_.size() * 4}}};
    }

private:
    void wire() {
        onPointer(child("go"), engine::PointerKind::Click, "go", [this] {
            engine().services().openUrl("https://example.org/course");
            if (++clicks_ >= 3) engine().services().leave(0);
        });
        child("volume").slider()->thumbDragHandlers().add(this, "volume", [this] {
            engine().setSoundTransform({child("volume").slider()->value(), 0});
        });
        engine().microphone().sampleDataHandlers().add(this, "mic", [this](const float* s, int n) {
            recorded_.insert(recorded_.end(), s, s + n);
        });
        engine().keyHandlers().add(this, "key", [](engine::KeyEvent& e) {
            if (e.key == engine::Key::Back) e.preventDefault();
        });
    }
    int clicks_ = 0;
    std::vector<float> recorded_;
};

class SimTest : public testing::Test {
protected:
    void SetUp() override {
        auto loaded = bundle::load(COURSE_DEMO_BUNDLE);
        ASSERT_TRUE(loaded) << loaded.problem().message();
        library_ = std::move(loaded.value());
        registry_.add<DemoRoot>("main");
        sim_ = std::make_unique<sim::Simulator>(*library_, registry_, out_);
    }
    // Runs a script and returns the JSON lines it printed.
    std::vector<json> run(const std::string& script, int* errors = nullptr) {
        out_.str("");
        std::istringstream in(script);
        int e = sim_->runScript(in);
        if (errors) *errors = e;
        std::vector<json> lines;
        std::istringstream printed(out_.str());
        for (std::string line; std::getline(printed, line);) lines.push_back(json::parse(line));
        return lines;
    }
    json one(const std::string& script) {
        auto lines = run(script);
        EXPECT_EQ(lines.size(), 1u) << script;
        return lines.empty() ? json() : lines.back();
    }

    std::unique_ptr<engine::Library> library_;
    engine::LogicRegistry registry_;
    std::ostringstream out_;
    std::unique_ptr<sim::Simulator> sim_;
};

TEST_F(SimTest, StateTreeAndPathForms) {
    json s = one("tick 2\nstate track");
    EXPECT_EQ(s["path"], "/track");
    EXPECT_EQ(s["exists"], true);
    EXPECT_EQ(s["frame"], 3);
    EXPECT_EQ(s["label"], "");
    EXPECT_EQ(s["playing"], true);
    EXPECT_EQ(s["tint"], json({1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s["text"], "A narration track: the chime follows its playhead");
    EXPECT_EQ(one("state /")["path"], "/");
    EXPECT_EQ(one("state  > track ")["path"], "/track");
    EXPECT_EQ(one("state track/nothing"), json({{"path", "/track/nothing"}, {"exists", false}}));
    EXPECT_EQ(one("tree")["paths"], json({"/banner", "/track", "/answer", "/volume"}));
    EXPECT_EQ(one("tick 21\ntree")["paths"], json({"/banner", "/track", "/go", "/answer", "/volume"}));
}

TEST_F(SimTest, ErrorsNameTheLineAndTheRunGoesOn) {
    int errors = 0;
    auto lines = run("# a comment\nbogus\nclick go\nexpect track frame 7\ntickuntil track label start 0\n"
                     "tickuntil track frame 9 3\nstate track\n",
                     &errors);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(errors, 5);
    EXPECT_EQ(lines[0]["error"], "line 2: unknown command 'bogus'");
    EXPECT_EQ(lines[1]["error"], "line 3: no clip at 'go'");  // placed from frame 24 on
    EXPECT_EQ(lines[2]["error"], "line 4: expected track frame 7, got 1");
    EXPECT_NE(lines[3]["error"].get<std::string>().find("after 0 ticks"), std::string::npos);
    EXPECT_EQ(lines[4]["error"], "line 6: after 3 ticks track frame is 4, not 9");
    EXPECT_EQ(lines[5]["frame"], 4);
}

// Values are the rest of the line: spaces, '#' and '>' belong to them; \u escapes work.
TEST_F(SimTest, ExpectedValuesMayHoldSpacesHashesAndEscapes) {
    int errors = 0;
    run("focus answer\ntype a  b # c > d\nexpect answer text a  b # c > d\n"
        "expect / > answer text a\\u0020 b # c > d\nexpect answer text \"a  b # c > d\"\n",
        &errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(one("expect answer text a b")["error"], "line 1: expected answer text \"a b\", got \"a  b # c > d\"");
}

// Every line is answered, whatever its bytes: text that is not UTF-8 is refused, escapes that
// are no character become U+FFFD, and what a field holds prints as valid JSON.
TEST_F(SimTest, AnyLineIsAnsweredAndFieldsHoldValidUtf8) {
    EXPECT_EQ(one("type caf\xE9")["error"], "line 1: is not valid UTF-8 (byte 9)");
    EXPECT_EQ(one("\xFF\xFE")["error"], "line 1: is not valid UTF-8 (byte 1)");
    int errors = 0;
    run("focus answer\ntype \\uD83D\\uDE00 \\uD800x \\uDC00\nkey \\uD83D\n", &errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(one("state answer")["text"], "\xF0\x9F\x98\x80 \xEF\xBF\xBDx \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(SimTest, TickUntilReadsJsonOrText) {
    int errors = 0;
    run("tickuntil track frame 30 100\nexpect track frame 30\ntickuntil track label start 100\n", &errors);
    EXPECT_EQ(errors, 0);
}

TEST_F(SimTest, ClicksGoThroughHitTesting) {
    int errors = 0;
    run("tick 23\nclick go\nclick go\n", &errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(one("fields /")["clicks"], 2);
    EXPECT_EQ(one("opened")["urls"], json({"https://example.org/course", "https://example.org/course"}));
    EXPECT_EQ(one("exited")["exit"], nullptr);
    // Covered by the banner? No: pointing at the banner reaches no control.
    run("point 300 250\ndown\nup\n");
    EXPECT_EQ(one("fields /")["clicks"], 2);
    run("click go");
    EXPECT_EQ(one("exited")["exit"], 0);
    // Pressing on the button and releasing elsewhere is no click.
    run("hover go\ndown\npoint 10 10\nup\n");
    EXPECT_EQ(one("fields /")["clicks"], 3);
}

TEST_F(SimTest, TypingKeysAndDragging) {
    int errors = 0;
    run("focus answer\ntype It\\u2019s  ok > fine\nkey backspace\nkey left\nkey !\n", &errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(one("state answer")["text"], "It\u2019s  ok > fi!n");
    EXPECT_EQ(one("tick 23\ndrag volume 0.25\nsound")["volume"], 0.25);
    EXPECT_EQ(one("drag banner 1")["error"], "line 1: clip at 'banner' is not a slider");
}

TEST_F(SimTest, SoundFollowsTheTrackAndIsWritten) {
    json s = one("tick 4\nsound");
    EXPECT_EQ(s["streams"], json({{{"clip", "/track"}, {"frame", 5}}}));
    EXPECT_EQ(s["generated"]["playing"], false);
    auto path = std::filesystem::temp_directory_path() / ("sim-audio-" + std::to_string(::getpid()) + ".wav");
    run("audio " + path.string());
    auto written = bundle::readWav(path.string());
    ASSERT_TRUE(written) << written.problem().message();
    const auto& [samples, channels, rate] = written.value();
    EXPECT_EQ(channels, 2);
    // Four ticks of 1837 or 1838 frames each.
    EXPECT_EQ(samples.size(), size_t(4 * 44100 / 24) * 2);
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);  // the chime sounded
    std::filesystem::remove(path);
}

// Sound kept as a ring (a piped script) holds exactly the last frames of what a whole keep
// holds, and no more, however long the run; under its length it holds everything.
TEST_F(SimTest, SoundKeptAsARingHoldsTheLastFrames) {
    sim::Simulator whole(*library_, registry_, out_);
    constexpr size_t kFrames = 3000;  // under two ticks of sound
    sim_->host().keepAudio(true, kFrames);
    for (int ticks : {1, 3, 60}) {
        SCOPED_TRACE(ticks);
        run("tick " + std::to_string(ticks));
        std::istringstream same("tick " + std::to_string(ticks));
        whole.runScript(same);
        const auto all = whole.host().audio();
        const auto kept = sim_->host().audio();
        ASSERT_EQ(kept.size(), std::min(all.size(), 2 * kFrames));
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.end() - long(kept.size())));
        if (ticks == 3)  // the chime of ticks 1 to 4: the stretch compared is sound, not silence
            EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](float v) { return v != 0; }));
    }
}

TEST_F(SimTest, MicrophoneSources) {
    auto path = std::filesystem::temp_directory_path() / ("sim-mic-" + std::to_string(::getpid()) + ".wav");
    bundle::writeWav(path.string(), std::vector<float>(5000, 0.5f), 1, 44100);
    run("tick 23\nmic " + path.string() + "\ntick 2");
    EXPECT_EQ(one("fields /")["recorded"], (1837 + 1838) * 4);  // two ticks of samples, 4 bytes each
    run("mic none\ntick 5");
    EXPECT_EQ(one("fields /")["recorded"], (1837 + 1838) * 4);
    EXPECT_EQ(one("mic missing.wav")["error"], "line 1: missing.wav cannot be read");
    std::filesystem::remove(path);
}

}  // namespace
