// The numbers and names the course's logic relies on, in one place: the compiler lays the
// course out to meet them and `coursec --check` proves them on a compiled bundle.
#pragma once

#include <string>
#include <vector>

namespace coursec::contract {

inline constexpr const char* kRoot = "MainTimeline";
inline constexpr int kRootFrames = 203;
inline constexpr int kLines = 296;
inline constexpr int kTxtconRest = 327;      // start-up frame of the conversation text
inline constexpr int kTitleStartup = 15;     // start-up frame of the lesson title

// The three conversation narration tracks.
struct Track {
    const char* instance;
    const char* symbol;
    int firstLine, lastLine;                 // lines spoken on the track
    std::vector<int> firstCues, lastCues;    // fixed cue frames; the last is the track's end
    int cueCount;                            // lines + one spare
    int minSpacing, maxSpacing;              // bounds on consecutive cue frames
};

inline const std::vector<Track>& tracks() {
    static const std::vector<Track> t = {
        {"mysound", "mysound_229", 1, 145, {93, 173, 299, 440, 512}, {19549, 19745, 19915}, 146, 59, 388},
        {"mysound2", "mysound2_230", 146, 232, {137, 313, 706, 932, 1250}, {16970, 17120, 17255}, 88, 71, 424},
        {"mysound3", "mysound3_231", 233, 296, {152, 418, 597, 789, 942}, {10271, 10457, 10731}, 65, 75, 436},
    };
    return t;
}

// The cue label at which line n's narration begins.
inline std::string cueLabel(int line) {
    if (line == 1) return "mm1";
    if (line == 112) return "ss112";
    if (line == 191) return "sx191";
    if (line >= 233) return "s" + std::to_string(line + 1);
    return "s" + std::to_string(line);
}

// Lessons: first line, last line, speaker portraits, "nophoto" lines.
struct LessonRow { int first, last, portraits, nophoto; };
inline const std::vector<LessonRow>& lessons() {
    static const std::vector<LessonRow> l = {
        {1, 27, 3, 0}, {28, 60, 4, 3}, {61, 82, 2, 0}, {83, 115, 0, 33}, {116, 138, 2, 3},
        {139, 169, 2, 1}, {170, 190, 2, 0}, {191, 214, 2, 1}, {215, 251, 3, 1}, {252, 296, 3, 7},
    };
    return l;
}

// Grammar narration tracks: deck, slide cue frames, final stop frame, segment labels (2, 3, ...).
struct GrammarTrack {
    const char* instance;
    const char* symbol;
    const char* deck;
    std::vector<int> cues;
    int end;
    std::vector<std::string> labels;         // empty: the track carries no segment labels
};
inline const std::vector<GrammarTrack>& grammarTracks() {
    static const std::vector<GrammarTrack> g = {
        {"l1", "l1_191", "gramar1", {2892, 3302, 4416, 5472, 7228, 14280, 18015}, 19487, {"l2", "l3", "l4", "l5", "l6", "l7", "l8"}},
        {"l2", "l2_192", "gramar2", {1296, 2545}, 3376, {"l1", "l2"}},
        {"l3", "l3_193", "gramar3", {3561, 5365}, 7117, {"l1", "l2"}},
        {"l4p1", "l4_194", "gramar4", {1224, 2280}, 3292, {"l1", "l2"}},
        {"l4p2", "l4p2_195", "gramar4", {1892, 3459, 5343, 7941, 8520, 9415}, 9530, {}},
        {"l4p3", "l4p3_196", "gramar4", {859, 1753, 2735, 3963, 5329, 6821, 8528, 9893, 11836, 13442, 15356, 15890}, 17913, {}},
        {"l5", "l5_197", "gramar5", {3091, 8328}, 12632, {"l1", "l2"}},
        {"l6", "l6_198", "gramar6", {1034, 2057, 3159, 4117, 5020}, 5771, {"l1", "l2", "l3", "l4", "gg"}},
    };
    return g;
}

// Topic stages and their decks, topic 1 to 6.
struct Topic { const char* stage; const char* stageSymbol; const char* deck; const char* deckSymbol; int deckFrames; const char* track; int resetFrame; };
inline const std::vector<Topic>& topics() {
    static const std::vector<Topic> t = {
        {"stageg1", "stageg1_99", "gramar1", "Tween9_101", 9, "l1", 13},
        {"stageg2", "stageg2_116", "gramar2", "Tween12_117", 4, "l2", 12},
        {"stageg3", "stageg3_123", "gramar3", "Tween15_124", 4, "l3", 12},
        {"stageg4", "stageg4_129", "gramar4", "Tween18_130", 4, "l4p1", 13},
        {"stageg5", "stageg5_134", "gramar5", "Tween21_135", 4, "l5", 12},
        {"stageg6", "stageg6_139", "gramar6", "Tween24_140", 7, "l6", 12},
    };
    return t;
}

// Topic tabs of the grammar board, tab 1 to 6.
struct Tab { const char* instance; const char* symbol; const char* close; const char* holder; const char* holderSymbol; const char* hover; const char* button; const char* over; const char* out; int holderStop; int lastFrame; };
inline const std::vector<Tab>& tabs() {
    static const std::vector<Tab> t = {
        {"movieClip_1", "Symbol1copy2_153", "movieClip_13", "but5", "sprite268copy2_154", "b1", "button_1", "b51", "b52", 28, 161},
        {"movieClip_2", "Symbol2copy6_147", "movieClip_12", "but4", "sprite302copy2_148", "b4", "button_2", "b41", "b42", 36, 160},
        {"movieClip_3", "Symbol3copy5_164", "movieClip_11", "but3", "sprite311copy3_165", "bu3", "button_3", "b51", "b52", 36, 160},
        {"movieClip_4", "Symbol4copy2_159", "movieClip_10", "but6", "sprite344copy6_160", "bu6", "button_6", "b41", "b42", 36, 160},
        {"movieClip_5", "Symbol5copy2_174", "movieClip_9", "but1", "sprite353copy2_175", "bu1", "button_5", "b51", "b52", 36, 160},
        {"movieClip_6", "Symbol6copy2_168", "movieClip_7", "but6", "sprite344copy5_169", "bu6", "button_6", "b41", "b42", 36, 160},
    };
    return t;
}

// Vocabulary segments: label frame (first frame), open frame, return frame (last).
struct VocSegment { int first, open, last; };
inline const std::vector<VocSegment>& vocSegments() {
    static const std::vector<VocSegment> v = {
        {1, 15, 27}, {28, 42, 54}, {55, 70, 82}, {83, 98, 110}, {111, 126, 138},
        {139, 154, 167}, {168, 182, 195}, {196, 210, 223}, {224, 238, 251}, {252, 266, 278},
    };
    return v;
}
inline constexpr int kVocFrames = 279;

// Delay countdown: end frames of the four runs and the labels that start them.
inline const std::vector<int>& delayEnds() { static const std::vector<int> e = {25, 97, 215, 385}; return e; }

// Quiz items: 1..10 and 12..21.
inline std::vector<int> quizItems() {
    std::vector<int> v;
    for (int i = 1; i <= 21; ++i) if (i != 11) v.push_back(i);
    return v;
}

}  // namespace coursec::contract
