// Progress of a long step, one line rewritten in place ("coursec: narration 120 of 330"), shown
// only when the standard error is a terminal: a build log or a pipe gets no progress lines.
// Steps may be counted from several threads at once.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <unistd.h>

namespace coursec {

class Progress {
public:
    Progress(std::string what, size_t total, bool quiet)
        : what_(std::move(what)), total_(total), shown_(!quiet && total > 0 && isatty(fileno(stderr))) {}
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One more done.
    void step() {
        const size_t done = ++done_;
        if (!shown_) return;
        std::lock_guard<std::mutex> lock(printing_);
        std::fprintf(stderr, "\rcoursec: %s %zu of %zu", what_.c_str(), done, total_);
        std::fflush(stderr);
    }
    // So many done in all.
    void reach(size_t done) {
        done_ = done;
        if (!shown_) return;
        std::lock_guard<std::mutex> lock(printing_);
        std::fprintf(stderr, "\rcoursec: %s %zu of %zu", what_.c_str(), done, total_);
        std::fflush(stderr);
    }
    // Ends the line; the step's summary follows on the next.
    void finish() {
        if (!shown_ || finished_.exchange(true)) return;
        std::fprintf(stderr, "\n");
    }

private:
    std::string what_;
    size_t total_;
    bool shown_;
    std::atomic<size_t> done_{0};
    std::atomic<bool> finished_{false};
    std::mutex printing_;
};

}  // namespace coursec
