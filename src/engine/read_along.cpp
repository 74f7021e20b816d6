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
        // Each word scores the share of it heard in this frame: a word wholly inside the frame
        // scores 1, and a word shorter than a frame wins the frame that holds most of it over a
        // longer neighbour, so no word goes unlit for being short.
        const int32_t frame = std::max<int32_t>(1, frameMs), frameEnd = ms + frame;
        double best = 0;
        for (size_t w = 0; w < sentence.words.size(); ++w) {
            const TimedWord& word = sentence.words[w];
            const int32_t heard = std::min(word.end, frameEnd) - std::max(word.start, ms);
            if (heard <= 0) continue;
            const double share = double(heard) / double(std::max(1, word.end - word.start));
            if (share > best) {
                best = share;
                p.word = int(w);
            }
        }
        break;
    }
    return p;
}

}  // namespace engine
