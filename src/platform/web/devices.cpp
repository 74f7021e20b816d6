#include "devices.h"

#include "engine/sound.h"
#include "page.h"

namespace platform::web {

int64_t PageClock::now() const { return int64_t(course_page_now() * engine::kSampleRate / 1000.0); }

void PageSound::queue(const std::vector<float>& stereo) {
    const int frames = int(stereo.size() / 2);
    course_page_sound_queue(stereo.data(), frames);
    queuedTotal_ += frames;
}

// What is queued and not yet heard: the page counts the output's latency in.
int64_t PageSound::bufferedFrames() const { return int64_t(course_page_sound_ahead()); }

engine::Status PageMicrophone::open() {
    if (!course_page_microphone_available())
        return engine::Problem{.what = "this page may not capture sound (it needs a secure address such as localhost)"};
    course_page_microphone_open();
    open_ = true;
    return engine::Done{};
}

void PageMicrophone::take(std::vector<float>& out) {
    out.clear();
    if (!open_) return;
    float block[4096];
    for (;;) {
        const int n = course_page_microphone_take(block, int(std::size(block)));
        if (n <= 0) break;
        out.insert(out.end(), block, block + n);
    }
}

void PageMicrophone::close() {
    if (open_) course_page_microphone_close();
    open_ = false;
}

}  // namespace platform::web
