#include "read_along.h"

namespace engine {

ReadPoint readPoint(const WordTimings& timings, int32_t ms) {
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
        for (size_t w = 0; w < sentence.words.size(); ++w)
            if (ms >= sentence.words[w].start && ms < sentence.words[w].end) p.word = int(w);
        break;
    }
    return p;
}

}  // namespace engine
