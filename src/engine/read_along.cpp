#include "read_along.h"

#include <algorithm>

namespace engine {

ReadPoint readPoint(const WordTimings& timings, int32_t ms, int32_t frameMs) {
    ReadPoint p;
    const auto& list = timings.sentences;
    for (size_t s = 0; s < list.size(); ++s) {
        const TimedSentence& sentence = list[s];
        if (ms < sentence.start) break;
        const bool last = s + 1 == list.size();
        const int32_t until = !last ? list[s + 1].start : sentence.turnEnd ? sentence.turnEnd : sentence.end;
        if (ms >= until) continue;
        p.sentence = int(s);
        p.turn = sentence.turnEnd && ms >= sentence.end && ms < sentence.turnEnd;
        const int32_t frameEnd = ms + std::max<int32_t>(1, frameMs);
        int32_t longest = 0;
        bool wholly = false;
        for (size_t w = 0; w < sentence.words.size(); ++w) {
            const TimedWord& word = sentence.words[w];
            const int32_t heard = std::min(word.end, frameEnd) - std::max(word.start, ms);
            if (heard <= 0) continue;
            const bool inside = word.start >= ms && word.end <= frameEnd;
            if ((inside && !wholly) || (inside == wholly && heard > longest)) {
                p.word = int(w);
                longest = heard;
                wholly = inside;
            }
        }
        break;
    }
    return p;
}

}  // namespace engine
