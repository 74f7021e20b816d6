/*
 * Turns the page's milliseconds into sample frames and works out from running totals which queued
 * sound has been heard. queue() notes where each block starts, and heardBlock() compares those
 * starts with the frames heard. Microphone samples are drained in pieces while it is open.
 */
#include "devices.h"

#include <algorithm>

#include "engine/sound.h"
#include "page.h"

namespace platform::web {

int64_t PageClock::now() const { return int64_t(course_page_now() * engine::kSampleRate / 1000.0); }

void PageSound::queue(const std::vector<float>& stereo) {
    const int frames = int(stereo.size() / 2);
    course_page_sound_queue(stereo.data(), frames);
    // Stored before the total grows, so it is the block's first frame.
    blockStarts_[size_t(blocks_ % int64_t(blockStarts_.size()))] = queuedTotal_;
    ++blocks_;
    queuedTotal_ += frames;
}

int64_t PageSound::bufferedFrames() const { return queuedTotal_ - int64_t(course_page_sound_taken()); }

int64_t PageSound::heardFrames() const {
    // Latency can exceed the frames taken early on, hence the floor of 0.
    return std::max<int64_t>(0, int64_t(course_page_sound_taken() - course_page_sound_latency()));
}

int64_t PageSound::heardBlock() const {
    const int64_t heard = heardFrames();
    const int64_t kept = int64_t(blockStarts_.size());
    // Newest first: with starts 0, 1470 and 2940 and 2000 frames heard, block 2 is the answer.
    for (int64_t b = blocks_; b > std::max<int64_t>(0, blocks_ - kept); --b)
        if (blockStarts_[size_t((b - 1) % kept)] <= heard) return b;
    return std::max<int64_t>(0, blocks_ - kept);
}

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
