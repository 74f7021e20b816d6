// The desktop start: the course loaded beside the window's making, its first frame on screen
// in a window that carries its title, and failures reported in the program's order (a bundle
// that cannot be used before a display that cannot be had).
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_start.h"

namespace fs = std::filesystem;

namespace {

// A titled course whose root's first frame shows one picture, a green square of its atlas,
// over the whole design area.
class TitledCourse {
public:
    TitledCourse() : path_(fs::temp_directory_path() / ("start-test-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
        std::vector<unsigned char> green(8 * 8 * 4);
        for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
        stbi_write_png((path_ / "atlas.png").c_str(), 8, 8, 4, green.data(), 8 * 4);
        std::ofstream(path_ / "manifest.json") << R"({
          "format": 1, "frameRate": 24, "width": 1280, "height": 720, "root": "main",
          "title": "Titled course",
          "atlases": [{"file": "atlas.png", "width": 8, "height": 8}],
          "bitmaps": {"green": {"atlas": 0, "x": 0, "y": 0, "w": 8, "h": 8}},
          "symbols": {"main": {"frames": 2, "placements": [
            {"depth": 1, "from": 1, "to": 2, "bitmap": {"id": "green", "w": 1280, "h": 720}}]}}
        })";
    }
    ~TitledCourse() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

platform::AppOptions windowed() {
    platform::AppOptions o;
    o.windowed = true;
    o.sound = false;
    return o;
}

// SDL_VIDEODRIVER for the test's length, then as the test run set it.
class VideoDriver {
public:
    explicit VideoDriver(const char* name) : saved_(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") {
        setenv("SDL_VIDEODRIVER", name, 1);
    }
    ~VideoDriver() {
        if (saved_.empty()) unsetenv("SDL_VIDEODRIVER");
        else setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

TEST(Start, FirstFrameOnScreenInAShownWindowWithTheCoursesTitle) {
    TitledCourse course;
    engine::LogicRegistry registry;
    desktop::CourseStart start(course.path(), windowed(), registry);
    ASSERT_TRUE(start.run()) << start.error();
    platform::SdlApp& app = start.app();
    EXPECT_EQ(app.presentedFrames(), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(app.window()), "Titled course");
    EXPECT_TRUE(SDL_GetWindowFlags(app.window()) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(start.library().title, "Titled course");
    // The load and the window both came before the first frame, and the start ended after it.
    EXPECT_LE(start.times().loaded, start.times().firstFrame);
    EXPECT_LE(start.times().windowMade, start.times().firstFrame);
    EXPECT_LE(start.times().firstFrame, start.times().opened);
    // The picture comes from its atlas, uploaded as the first frame drew from it.
    int w = 0, h = 0;
    const auto rgba = app.readPixels(w, h);
    ASSERT_EQ(rgba.size(), size_t(w) * size_t(h) * 4);
    const unsigned char* centre = &rgba[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    EXPECT_EQ(int(centre[0]), 0);
    EXPECT_EQ(int(centre[1]), 255);
    EXPECT_EQ(int(centre[2]), 0);
}

TEST(Start, FailuresAreReportedBundleFirst) {
    TitledCourse course;
    const std::string missing = course.path() + "/no-such-course";
    struct Case {
        std::string bundle;
        const char* driver;
        int status;
        std::string says;
    } cases[] = {
        {missing, "offscreen", 4, "the course bundle " + missing + " cannot be used"},
        {missing, "no-such-driver", 4, "the course bundle " + missing + " cannot be used"},
        {course.path(), "no-such-driver", 1, "the video driver 'no-such-driver' named by SDL_VIDEODRIVER cannot start"},
    };
    for (const Case& c : cases) {
        VideoDriver driver(c.driver);
        engine::LogicRegistry registry;
        desktop::CourseStart start(c.bundle, windowed(), registry);
        EXPECT_FALSE(start.run()) << c.bundle << " on " << c.driver;
        EXPECT_EQ(start.status(), c.status) << c.bundle << " on " << c.driver;
        EXPECT_NE(start.error().find(c.says), std::string::npos) << start.error();
    }
}

}  // namespace
