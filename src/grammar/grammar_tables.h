// The grammar section as data: the six topic tabs of the board, the six topics (stage, slide
// deck, narration track and the segment each slide starts), and the eight narration tracks.
//
// Every grammar class is one small template parameterised by a row of these tables, so the
// differences between tabs, topics and tracks live here and nowhere else.
//
// Tab N drives the stage of topic 7 - N: the tabs run in the reverse order of the topics.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/content_needs.h"

namespace engine {
class Engine;
}

namespace grammar {

// Paths from the root clip.
inline constexpr const char* kBoardPath = "grammar/grammer";
inline constexpr const char* kStagesPath = "grammar/grammer/stageg";
inline constexpr const char* kTracksPath = "grammar/Gsoundg";
inline constexpr const char* kBackgroundPath = "grammar/grammarbackground";

// The clips on those paths that carry no logic of their own, by their symbols: the area
// `grammar` (a child of the root) holding the board, the track holder `Gsoundg` and the
// background; the stage holder `stageg` inside the board; the background, which the grammar
// exit holder moves to its frame 2.
inline constexpr const char* kArea = "grammar";
inline constexpr const char* kAreaSymbol = "grammar_area";
inline constexpr const char* kStageHolderSymbol = "stageg_holder";
inline constexpr const char* kTrackHolderSymbol = "Gsoundg_holder";
inline constexpr const char* kBackgroundSymbol = "grammarbackground_clip";
inline constexpr int kBackgroundOpenFrame = 2;

// What those symbols must hold for the paths above and the rows below to reach their clips:
// every part on the area's and the holders' frame 1, where the paths find them.
std::vector<engine::ContentNeeds> pathNeeds();

// ---- topic tabs ----------------------------------------------------------------------------

// Frames and labels of a tab's timeline (the same for all six tabs but the end of the
// closing run). A tab counts as open only while it stands on the one frame labelled "g2".
inline constexpr int kTabClosedRest = 141;    // "g1"
inline constexpr int kTabOpeningStart = 142;
inline constexpr int kTabOpenRest = 150;      // "g2"
inline constexpr int kTabBounce = 151;
inline constexpr int kTabClosingStart = 152;  // "g3"
inline constexpr const char* kTabClosedLabel = "g1";
inline constexpr const char* kTabOpenLabel = "g2";
inline constexpr const char* kTabClosingLabel = "g3";

struct TabRow {
    const char* instance;      // the tab, a child of the board
    const char* closeControl;  // clickable once the tab is open
    const char* holder;        // hover holder: holds the hover clip and a push button
    const char* hoverClip;     // inside the holder
    const char* holderButton;  // inside the holder
    const char* overLabel;     // hover clip's run when the pointer comes over
    const char* outLabel;      // ... and when it goes out
    int holderWireFrame;       // the holder's last appearance frame: stop and wire the button
    int topic;                 // the topic whose stage the tab opens and closes
    int closingEnd;            // last frame of the closing run
    const char* symbol;        // the tab's own symbol
    const char* holderSymbol;  // the hover holder's symbol
};

inline constexpr int kTabCount = 6;
// Indexed by tab number - 1.
inline constexpr std::array<TabRow, kTabCount> kTabs{{
    {"movieClip_1", "movieClip_13", "but5", "b1", "button_1", "b51", "b52", 28, 6, 161, "Symbol1copy2_153", "sprite268copy2_154"},
    {"movieClip_2", "movieClip_12", "but4", "b4", "button_2", "b41", "b42", 36, 5, 160, "Symbol2copy6_147", "sprite302copy2_148"},
    {"movieClip_3", "movieClip_11", "but3", "bu3", "button_3", "b51", "b52", 36, 4, 160, "Symbol3copy5_164", "sprite311copy3_165"},
    {"movieClip_4", "movieClip_10", "but6", "bu6", "button_6", "b41", "b42", 36, 3, 160, "Symbol4copy2_159", "sprite344copy6_160"},
    {"movieClip_5", "movieClip_9", "but1", "bu1", "button_5", "b51", "b52", 36, 2, 160, "Symbol5copy2_174", "sprite353copy2_175"},
    {"movieClip_6", "movieClip_7", "but6", "bu6", "button_6", "b41", "b42", 36, 1, 160, "Symbol6copy2_168", "sprite344copy5_169"},
}};
inline const TabRow& tab(int number) { return kTabs[size_t(number - 1)]; }

// ---- topics: stage, slide deck and narration -----------------------------------------------

// A stage rests closed on frame 1, opens from "g1" (frame 2), rests open on frame 11 and closes
// from "g2" (frame 12) through its last frame, wrapping to frame 1.
inline constexpr int kStageClosedRest = 1;
inline constexpr int kStageOpeningStart = 2;
inline constexpr int kStageOpenRest = 11;
inline constexpr int kStageClosingStart = 12;
inline constexpr const char* kStageOpenLabel = "g1";
inline constexpr const char* kStageCloseLabel = "g2";

// A deck's frame 1 is the start screen; slide k stands on frame k + 1. Slide 1 starts the
// narration on the track's frame 2, every later slide at its segment label.
inline constexpr int kDeckStartScreen = 1;
inline constexpr int kFirstSegmentFrame = 2;
inline constexpr const char* kStartControl = "startg";
inline constexpr const char* kNextControl = "nextgarmar6";
inline constexpr const char* kPrevControl = "Prevgarmar6";
inline constexpr int kNextWireFrame = 2;  // the first frame holding `nextgarmar6`
inline constexpr int kPrevWireFrame = 3;  // the first frame holding `Prevgarmar6`

struct TopicRow {
    const char* stage;       // inside `stageg`
    int resetFrame;          // the stage frame that silences the tracks and resets the deck
    const char* deck;        // inside the stage
    const char* track;       // the narration track the deck drives, inside `Gsoundg`
    // Segment labels of slides 2, 3, ... (deck frames 3, 4, ...).
    std::vector<std::string> laterSegments;
    bool rewiresOnLastSlide; // the last slide wires its step buttons once more
    const char* stageSymbol; // the stage's own symbol
    const char* deckSymbol;  // the deck's own symbol
    int slides() const { return int(laterSegments.size()) + 1; }
    int lastSlideFrame() const { return slides() + 1; }
};

// Indexed by topic number - 1.
const std::array<TopicRow, 6>& topics();
inline const TopicRow& topic(int number) { return topics()[size_t(number - 1)]; }

std::string stagePath(int topic);
std::string deckPath(int topic);

// ---- narration tracks --------------------------------------------------------------------

struct TrackRow {
    const char* instance;  // inside `Gsoundg`
    int topic;             // whose deck its slide cues step
    const char* symbol;    // the track's own symbol
};

// In the order in which the grammar track reset silences them.
inline constexpr std::array<TrackRow, 8> kTracks{{
    {"l1", 1, "l1_191"}, {"l2", 2, "l2_192"}, {"l3", 3, "l3_193"}, {"l4p1", 4, "l4_194"},
    {"l4p2", 4, "l4p2_195"}, {"l4p3", 4, "l4p3_196"}, {"l5", 5, "l5_197"}, {"l6", 6, "l6_198"},
}};

std::string trackPath(const char* instance);

// The segment labels a track's slides send it to: those of its topic if it is the track the
// topic's deck drives, else none.
std::vector<std::string> segmentLabels(const TrackRow& track);

// The content names the slide cue frames and the final stop frame of each track in its
// symbol's frame sets.
inline constexpr const char* kCueFrameSet = "cue";
inline constexpr const char* kEndFrameSet = "end";

// The grammar track reset: every grammar track goes to frame 1 and stops, in table order.
void resetGrammarTracks(engine::Engine& engine);

}  // namespace grammar
