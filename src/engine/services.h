// The application and device services the logic asks of the platform.
//
// The engine only passes requests through; each backend (desktop, browser, headless) carries
// them out in its own way. NullServices ignores everything and is what tests get by default.
#pragma once

#include <string>

namespace engine {

enum class DisplayMode { Windowed, FullScreenInteractive };
enum class ScaleMode { ExactFit };
enum class StageAlign { TopLeft };

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void setKeepAwake(bool awake) = 0;
    virtual void setStageAlign(StageAlign align) = 0;
    virtual void setScaleMode(ScaleMode mode) = 0;
    // Ends the application with `code` once the current event has run to its end.
    virtual void leave(int code) = 0;
    // Asks the system browser to show `url` in a new window; the outcome is not reported.
    virtual void openUrl(const std::string& url) = 0;
    virtual bool microphonePermissionGranted() = 0;
    virtual void requestMicrophonePermission() = 0;
};

class NullServices : public DeviceServices {
public:
    void setDisplayMode(DisplayMode) override {}
    void setKeepAwake(bool) override {}
    void setStageAlign(StageAlign) override {}
    void setScaleMode(ScaleMode) override {}
    void leave(int) override {}
    void openUrl(const std::string&) override {}
    bool microphonePermissionGranted() override { return true; }
    void requestMicrophonePermission() override {}
};

}  // namespace engine
