// The numbers and names the course's compiler lays the course out to and `coursec --check`
// proves on a compiled bundle, beyond what the logic classes state themselves.
//
// Where the logic keeps a table of its own (the conversation lines, the lessons, the lines
// and stretches of each narration track, their cue labels, the grammar topics and tracks, the
// quiz items), the numbers here are read from it, so the compiler and the logic cannot drift
// apart. What the logic does not hold (the fixed cue frames of the narration and grammar
// tracks, the narration's cue spacing, the lesson table's portrait counts) lives here alone.
#pragma once

#include <string>
#include <vector>

#include "conversation/line_table.h"
#include "conversation/narration_tracks.h"
#include "grammar/grammar_tables.h"
#include "quiz/quiz_pages.h"
#include "course/register.h"

namespace coursec::contract {

inline constexpr const char* kRoot = course::kRootSymbol;
inline constexpr int kLines = conversation::kLineCount;

// The three conversation narration tracks: the fixed cue frames and spacing of their
// stretches. The lines each holds and its count of stretches are the logic's
// conversation::kTrackSpans.
struct Track {
    conversation::Track track;
    const char* symbol;
    std::vector<int> firstCues, lastCues;    // fixed cue frames; the last is the track's end
    int minSpacing, maxSpacing;              // bounds on consecutive cue frames
    std::string instance() const { return std::string(conversation::trackName(track)); }
    int firstLine() const { return conversation::spanOf(track).firstLine; }
    int lastLine() const { return conversation::spanOf(track).lastLine; }
    int cueCount() const { return conversation::spanOf(track).stretches(); }
};

inline const std::vector<Track>& tracks() {
    using namespace conversation;
    static const std::vector<contract::Track> t = {
        {mysound_229::kTrack, mysound_229::kSymbol, {93, 173, 299, 440, 512}, {19549, 19745, 19915}, 59, 388},
        {mysound2_230::kTrack, mysound2_230::kSymbol, {137, 313, 706, 932, 1250}, {16970, 17120, 17255}, 71, 424},
        {mysound3_231::kTrack, mysound3_231::kSymbol, {152, 418, 597, 789, 942}, {10271, 10457, 10731}, 75, 436},
    };
    return t;
}

// The cue label at which line n's narration begins, as the logic addresses it.
inline std::string cueLabel(int line) { return conversation::cueLabelOf(line); }

// The lesson table's counts, lesson 1 to 10: speaker portraits and "nophoto" lines. The
// lessons' lines are the logic's conversation::kLessons; who speaks a line is content the
// logic reads per line (txtcon's portrait sets) and never counts: these counts are facts of
// the course's script that the check holds the compiled lessons to, and they stay here.
struct LessonCounts { int portraits, nophoto; };
inline constexpr LessonCounts kLessonCounts[10] = {
    {3, 0}, {4, 3}, {2, 0}, {0, 33}, {2, 3}, {2, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 7},
};

// Grammar narration tracks: the logic's rows (instance, symbol, topic, segment labels) with the
// fixed slide cue frames and final stop frame, in the logic's order.
struct GrammarTrack {
    const char* instance;
    const char* symbol;
    const char* deck;
    std::vector<int> cues;
    int end;
    std::vector<std::string> labels;         // empty: the track carries no segment labels
};
inline const std::vector<GrammarTrack>& grammarTracks() {
    struct Timing { std::vector<int> cues; int end; };
    static const Timing timing[grammar::kTracks.size()] = {
        {{2892, 3302, 4416, 5472, 7228, 14280, 18015}, 19487},
        {{1296, 2545}, 3376},
        {{3561, 5365}, 7117},
        {{1224, 2280}, 3292},
        {{1892, 3459, 5343, 7941, 8520, 9415}, 9530},
        {{859, 1753, 2735, 3963, 5329, 6821, 8528, 9893, 11836, 13442, 15356, 15890}, 17913},
        {{3091, 8328}, 12632},
        {{1034, 2057, 3159, 4117, 5020}, 5771},
    };
    static const std::vector<GrammarTrack> g = [] {
        std::vector<GrammarTrack> out;
        for (size_t k = 0; k < grammar::kTracks.size(); ++k) {
            const grammar::TrackRow& row = grammar::kTracks[k];
            out.push_back({row.instance, row.symbol, grammar::topic(row.topic).deck, timing[k].cues, timing[k].end,
                           grammar::segmentLabels(row)});
        }
        return out;
    }();
    return g;
}

// Topic stages and their decks, topic 1 to 6, as the logic's topic rows name them.
struct Topic { const char* stage; const char* stageSymbol; const char* deck; const char* deckSymbol; int deckFrames; const char* track; int resetFrame; };
inline const std::vector<Topic>& topics() {
    static const std::vector<Topic> t = [] {
        std::vector<Topic> out;
        for (const grammar::TopicRow& r : grammar::topics())
            out.push_back({r.stage, r.stageSymbol, r.deck, r.deckSymbol, r.lastSlideFrame(), r.track, r.resetFrame});
        return out;
    }();
    return t;
}

// Quiz items, as the quiz's item table numbers them.
inline std::vector<int> quizItems() {
    std::vector<int> v;
    for (const auto& item : quiz::Symbol1copy9_247::kItems) v.push_back(item.number);
    return v;
}

}  // namespace coursec::contract
