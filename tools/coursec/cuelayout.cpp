/*
 * Turns the narration lengths of one track into exact cue frames, and works out the tempo at which
 * each narration fits its stretch. layoutTrack walks the fixed cue frames in order, hands the
 * stretches between two of them to shareFrames and adds up the lengths it gets back, so rounding
 * never moves a fixed frame. fitTempo holds the rule for what fits; fillTempo and tempoFits both
 * build on it. The functions share no state and report failure through their return values.
 */
#include "cuelayout.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace coursec {

std::vector<int> shareFrames(const std::vector<int>& want, int total, int lo, int hi) {
    const int n = int(want.size());
    if (n == 0) return total == 0 ? std::vector<int>{} : std::vector<int>{};
    // Both loops below rely on this check. With total between n * lo and n * hi, a sum below total
    // leaves some stretch under hi, so open is never zero, and a sum above total leaves the
    // longest stretch over lo, so each pass makes progress.
    if (long(n) * lo > total || long(n) * hi < total) return {};
    std::vector<int> s(n);
    for (int i = 0; i < n; ++i) s[i] = std::clamp(want[i], lo, hi);
    long sum = std::accumulate(s.begin(), s.end(), 0L);
    if (sum < total) {
        // Pad: raise every stretch that is below hi by the same amount, spreading the rest one
        // frame each from the first stretch on.
        while (sum < total) {
            int open = int(std::count_if(s.begin(), s.end(), [&](int v) { return v < hi; }));
            // At least one frame each, since the division gives 0 once fewer frames are left than
            // open stretches. Wants {10, 20} with total 41 and hi 25 lack 11: the first pass adds
            // 5 to each, giving {15, 25}, and the second gives the last frame to the first
            // stretch, {16, 25}.
            long each = std::max(1L, (total - sum) / open);
            for (int i = 0; i < n && sum < total; ++i) {
                if (s[i] >= hi) continue;
                int add = int(std::min<long>({each, long(hi - s[i]), total - sum}));
                s[i] += add;
                sum += add;
            }
        }
    } else if (sum > total) {
        // Shorten: lower a ceiling over the longest stretches until the sum fits.
        while (sum > total) {
            int top = *std::max_element(s.begin(), s.end());
            // The ceiling drops at most to the next longest length, or to lo when all are equal,
            // so no stretch falls below lo. Wants {10, 30, 30} with total 49 and lo 5 are 21 over:
            // each long stretch gives 10 and the first one the odd frame, leaving {10, 19, 20}.
            int second = lo;
            for (int v : s) if (v < top) second = std::max(second, v);
            int atTop = int(std::count(s.begin(), s.end(), top));
            long cut = std::min<long>(long(top - second) * atTop, sum - total);
            long each = cut / atTop, extra = cut % atTop;
            for (int i = 0; i < n; ++i) {
                if (s[i] != top) continue;
                int take = int(each + (extra > 0 ? 1 : 0));
                if (extra > 0) --extra;
                s[i] -= take;
                sum -= take;
            }
        }
    }
    return s;
}

engine::Result<TrackLayout> layoutTrack(const TrackPlan& plan, const std::vector<int>& need) {
    auto fault = [](std::string what) { return engine::Problem{.what = std::move(what)}; };
    TrackLayout out;
    const int n = plan.stretches;
    if (int(need.size()) != n) return fault("need one length per stretch");
    // The map is sorted by index, so its last entry is the highest. Requiring it to be n means the
    // loop below fills every cue.
    if (plan.fixed.empty() || plan.fixed.rbegin()->first != n) return fault("the last cue frame must be fixed");
    out.cues.assign(n, 0);
    // Stretch i (0-based) spans cue[i-1] .. cue[i]; its spacing is cue[i] - cue[i-1]; the first
    // stretch runs from frame 1, and its length is not bound by the spacing rule.
    int prevIndex = 0, prevFrame = 1;
    for (const auto& [index, frame] : plan.fixed) {
        if (index < 1 || index > n || index <= prevIndex || frame <= prevFrame) return fault("fixed cue frames must increase");
        const auto unmet = fault("cue frames " + std::to_string(prevIndex + 1) + ".." + std::to_string(index) +
                                 " cannot meet the spacing bounds");
        const int count = index - prevIndex;
        const int total = frame - prevFrame;
        std::vector<int> want(need.begin() + prevIndex, need.begin() + index);
        for (int& w : want) w += 1;  // the label stands one frame after the previous cue
        int lo = plan.minSpacing, hi = plan.maxSpacing;
        std::vector<int> s;
        // A first cue fixed at 93 gives a total of 92, and 1 + 92 lands on 93 again, whatever the
        // narration wants.
        if (prevIndex == 0 && count == 1) s = {total};  // the opening stretch is fixed by itself
        else if (prevIndex == 0) {
            // The opening stretch (from frame 1) takes its own want, unbounded; the rest share.
            int first = std::clamp(want[0], 2, total - (count - 1) * lo);
            std::vector<int> rest(want.begin() + 1, want.end());
            s = shareFrames(rest, total - first, lo, hi);
            // At least one stretch was asked for, so an empty result can only mean that the bounds
            // cannot be met.
            if (s.empty()) return unmet;
            s.insert(s.begin(), first);
        } else {
            s = shareFrames(want, total, lo, hi);
            if (s.empty()) return unmet;
        }
        int f = prevFrame;
        for (int k = 0; k < count; ++k) {
            f += s[k];
            out.cues[prevIndex + k] = f;
        }
        prevIndex = index;
        prevFrame = frame;
    }
    out.starts.resize(n);
    for (int i = 0; i < n; ++i) out.starts[i] = i == 0 ? 2 : out.cues[i - 1] + 1;
    return out;
}

double fitTempo(double audioFrames, int room, int tail) {
    double space = double(room - tail);
    // When the tail takes up the whole room it is given up for a single frame: room 10 with tail
    // 12 leaves 9 frames. Space is thus at least 1 and the division below is sound.
    if (space < 1) space = std::max(1.0, double(room) - 1);
    if (audioFrames <= space) return 1.0;
    return audioFrames / space;
}

double fillTempo(double audioFrames, int room, int tail, int wantTail) {
    const double fit = fitTempo(audioFrames, room, tail);
    if (fit > 1.0) return fit;
    const double target = double(room - wantTail);
    // Audio that already reaches into the wanted tail but still fits keeps its own pace. With room
    // 110, tail 4 and wantTail 10, the target is 100: 103 frames stay at 1, 95 play at 0.95, and
    // 60 would need 0.6 but stop at kMinTempo.
    if (target <= 0 || audioFrames >= target) return 1.0;
    return std::max(kMinTempo, audioFrames / target);
}

// The verdict depends on frames alone; frameRate only turns them into seconds for the message, and
// must not be zero.
engine::Status tempoFits(const std::string& what, double audioFrames, int room, int tail, int frameRate) {
    const double tempo = fitTempo(audioFrames, room, tail);
    if (tempo <= kMaxTempo) return engine::Done{};
    char t[240];
    std::snprintf(t, sizeof t, "%s lasts %.2f s and would need to be sped up x%.2f to fit its stretch of %.2f s; at most x%.2f is allowed: shorten the text",
                  what.c_str(), audioFrames / frameRate, tempo, double(room) / frameRate, kMaxTempo);
    return engine::Problem{.what = t};
}

}  // namespace coursec
