#include "runner.h"

#include <algorithm>

namespace platform {

Runner::Runner(const engine::Library& library, const engine::LogicRegistry& registry, Services& services,
               RunnerOptions options)
    : services_(&services), engine_(library, registry, services), options_(options) {
    engine_.setProblemReport([this](const engine::Problem& problem) {
        if (notice_) notice_(problem.message());
    });
    updateMixing();
}

void Runner::setSoundSink(SoundSink* sink) {
    makeShown();  // the frame on screen so far, before the sink's frames follow it
    sink_ = sink;
    waiting_.clear();
    queuedTotal_ = 0;  // a sink is attached fresh, with nothing queued
    soundLate_ = false;
    updateMixing();
}

void Runner::setMixWanted(bool wanted) {
    mixWanted_ = wanted;
    updateMixing();
}

void Runner::setMicrophone(MicrophoneSource* microphone) {
    if (microphone_ && microphone_ != microphone && microphone_->isOpen()) microphone_->close();
    microphone_ = microphone;
    microphoneFailed_ = false;
}

void Runner::start() {
    engine_.start();
    if (clock_) nextTickAt_ = clock_->now() + engine_.framesInTick(0);
    madeRevision_ = engine_.visualRevision();
    shownTick_ = 0;
    show(engine_.displayList());
}

void Runner::step() {
    if (events_ && !leaving()) events_->dispatch(engine_);
    if (leaving()) return;
    runDueTicks();
    updateShown();
}

// The lead never falls below two of the device's blocks: it takes a whole block at a time.
// The block is the one the device obtained when it opened, not the one asked for. SDL 2 (the
// desktop's device) reports no output latency: its audio API has no such query, and the
// queued size it reports stops at what it handed to the driver. So the obtained block is all
// the rule knows of the device's delay: counted here, and, by the desktop sink, as the block
// being played and not yet heard.
int Runner::lead() const { return std::max(options_.leadFrames, sink_ ? 2 * sink_->blockFrames() : 0); }

void Runner::runDueTicks() {
    const auto held = [this] { return hold_ && hold_(); };
    if (sink_) {
        // A tick whose sound is still on its way goes to the device whole once it comes; the
        // hold is asked meanwhile, as at every step the timeline waits (a browser asks for the
        // file then).
        if (soundLate_) {
            if (held() || !engine_.fillLateTickAudio()) return;
            soundLate_ = false;
            queueTickAudio();
        }
        const int64_t began = clock_ ? clock_->now() : 0;
        for (int n = 0; n < options_.maxTicksPerStep && !leaving() && sink_->bufferedFrames() < lead() && !soundLate_ && !held(); ++n) {
            tickOnce();
            if (overBudget(began)) break;
        }
        return;
    }
    const int64_t now = clock_->now();
    if (held()) {
        nextTickAt_ = -1;  // the wait is no lateness to catch up afterwards
        return;
    }
    if (nextTickAt_ < 0) nextTickAt_ = now + engine_.framesInTick(engine_.ticks());
    for (int n = 0; n < options_.maxTicksPerStep && !leaving() && now >= nextTickAt_; ++n) {
        if (n > 0 && held()) break;
        tickOnce();
        nextTickAt_ += engine_.framesInTick(engine_.ticks());
    }
    // Behind by more than a few ticks even so: start afresh from now.
    if (now > nextTickAt_ + 4 * engine_.framesInTick(engine_.ticks())) nextTickAt_ = now + engine_.framesInTick(engine_.ticks());
}

bool Runner::overBudget(int64_t began) const {
    if (options_.stepBudgetFrames <= 0 || !clock_ || clock_->now() - began <= options_.stepBudgetFrames) return false;
    return sink_->bufferedFrames() >= lead() / 2;
}

void Runner::tickOnce() {
    // What was captured up to now reaches the logic before the tick that follows it; the
    // microphone is opened or closed here as the logic's listening changed.
    serveMicrophone();
    engine_.tick();
    if (!sink_) return;
    // The tick's frame goes on screen when its sound starts to be heard, not when it is made:
    // the device plays what is queued a lead later.
    if (engine_.visualRevision() != madeRevision_) {
        madeRevision_ = engine_.visualRevision();
        waiting_.push_back({queuedTotal_, engine_.ticks(), engine_.displayList()});
    }
    // A sound the tick started whose data is still on its way (a browser fetching the course
    // as it runs) would lose its start: the tick's sound waits for it, and no tick runs
    // meanwhile.
    soundLate_ = engine_.tickAudioLate();
    if (!soundLate_) queueTickAudio();
}

void Runner::queueTickAudio() {
    const std::vector<float>& audio = engine_.tickAudio();
    sink_->queue(audio);
    queuedTotal_ += int64_t(audio.size() / 2);
}

void Runner::serveMicrophone() {
    // Capture runs only while the logic listens, and never without the learner's permission.
    // When it cannot run, the screen says why; each new recording tries the device again, so
    // a microphone plugged in meanwhile is found.
    const bool listening = engine_.microphone().listening();
    const bool permitted = services_->microphonePermissionGranted();
    if (listening && !permitted) sayOfMicrophone(kMicrophoneRefused);
    else if (listening && !microphone_) sayOfMicrophone(kNoMicrophone);
    if (!listening) microphoneFailed_ = false;
    if (!microphone_) return;
    const bool wanted = listening && permitted;
    if (wanted && !microphone_->isOpen() && !microphoneFailed_) {
        if (auto opened = microphone_->open()) {
            sayOfMicrophone("");
        } else {
            microphoneFailed_ = true;
            sayOfMicrophone(kNoMicrophone);
            if (notice_) notice_("no microphone (" + opened.problem().message() + "): recordings will be empty");
        }
    } else if (!wanted && microphone_->isOpen()) {
        microphone_->close();
    }
    if (!microphone_->isOpen()) return;
    microphone_->take(captured_);
    if (!captured_.empty()) engine_.deliverMicrophone(captured_.data(), int(captured_.size()));
}

void Runner::sayOfMicrophone(const std::string& problem) {
    if (engine_.microphone().problem() == problem) return;
    engine_.microphone().setProblem(problem);
    engine_.markVisualChange();
}

void Runner::updateShown() {
    if (sink_) {
        // The newest frame whose sound is being heard by now.
        const int64_t heard = sink_->heardFrames();
        bool due = false;
        WaitingFrame newest;
        while (!waiting_.empty() && waiting_.front().heardAt <= heard) {
            newest = std::move(waiting_.front());
            waiting_.pop_front();
            due = true;
        }
        if (!due) return;
        shownTick_ = newest.tick;
        show(std::move(newest.list));
        return;
    }
    // Without a sound device input shows at once too: a still screen answers a click.
    if (engine_.visualRevision() == madeRevision_) return;
    madeRevision_ = engine_.visualRevision();
    shownTick_ = engine_.ticks();
    shownStale_ = true;
}

void Runner::makeShown() const {
    if (!shownStale_) return;
    shownStale_ = false;
    show(engine_.displayList());
}

void Runner::show(engine::DisplayList list) const {
    if (list == shown_) return;
    shown_ = std::move(list);
    ++shownRevision_;
}

int64_t Runner::untilDue() const {
    if (sink_) {
        int64_t until = sink_->bufferedFrames() - lead();
        if (!waiting_.empty()) until = std::min(until, waiting_.front().heardAt - sink_->heardFrames());
        return std::max<int64_t>(0, until);
    }
    if (nextTickAt_ < 0) return 0;
    return std::max<int64_t>(0, nextTickAt_ - clock_->now());
}

}  // namespace platform
