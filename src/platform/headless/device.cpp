#include "device.h"

#include <algorithm>

namespace platform::headless {

void Device::queue(const std::vector<float>& stereo) {
    queued_ += int64_t(stereo.size() / 2);
    if (tap_) tap_(stereo);
}

int64_t Device::bufferedFrames() const {
    takeDueBlocks();
    return queued_ - taken_;
}

int64_t Device::heardFrames() const {
    takeDueBlocks();
    // Within the block being played: as far as the clock has gone, up to what the block held.
    return blockStart_ + std::min(clock_->now() - blockAt_, taken_ - blockStart_);
}

void Device::start() {
    started_ = true;
    nextTake_ = blockAt_ = clock_->now();
}

int64_t Device::underruns() const {
    takeDueBlocks();
    return underruns_;
}

void Device::takeDueBlocks() const {
    while (started_ && clock_->now() >= nextTake_) {
        blockStart_ = taken_;
        blockAt_ = nextTake_;
        const int64_t take = std::min(block_, queued_ - taken_);
        if (take < block_) ++underruns_;
        taken_ += take;
        nextTake_ += block_;
    }
}

}  // namespace platform::headless
