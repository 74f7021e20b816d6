// The conversation script as data: one record per conversation line (frames 1 to 296 of
// `txtcon`), built once when `txtcon` is created.
//
// Where each field comes from:
//  - lesson, track, cue label and title follow from fixed rules of the course and are computed
//    here from three small tables (the lessons, the track spans, the cue-label exceptions);
//  - the portrait label is course content (who speaks which line). The content hands it over
//    in the frameSets of `txtcon`'s own symbol: for every portrait label P that `persons`
//    carries, a frame set named "portrait:P" lists the conversation lines that show P. Each of
//    the 296 lines stands in exactly one such set ("portrait:nophoto" for lines without a
//    speaker). A line that stands in none gets an empty portrait label, and the go-to to it
//    then does nothing.
//
// So the logic knows no role words and no speaker order: a new script needs a new bundle,
// never new code.
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace conversation {

enum class Track { Mysound, Mysound2, Mysound3 };

// The instance name of a narration track, a child of the root clip.
std::string_view trackName(Track track);

constexpr int kLineCount = 296;
constexpr int kNoTitle = 0;
constexpr std::string_view kPortraitSetPrefix = "portrait:";

struct Lesson {
    int number;
    int firstLine;
    int lastLine;
    bool lastLineSetsTitle;  // lesson 10's last line (296) sets no title
};

constexpr std::array<Lesson, 10> kLessons{{
    {1, 1, 27, true},    {2, 28, 60, true},   {3, 61, 82, true},   {4, 83, 115, true},
    {5, 116, 138, true}, {6, 139, 169, true}, {7, 170, 190, true}, {8, 191, 214, true},
    {9, 215, 251, true}, {10, 252, 296, false},
}};

// The lines each track holds, in line order. Each line is one stretch of its track, from its
// cue label to the next cue frame; one stretch more follows the last line, so that Play on a
// finished last line, like on any other, plays a stretch to a cue frame, whose cue action
// starts the delay run. Lines on `mysound3` start at the label one higher than their own
// number ("s234" for line 233): the content was laid out that way.
struct TrackSpan {
    Track track;
    int firstLine;
    int lastLine;
    int cueNumberOffset;
    int stretches() const { return lastLine - firstLine + 2; }
};
constexpr std::array<TrackSpan, 3> kTrackSpans{{
    {Track::Mysound, 1, 145, 0},
    {Track::Mysound2, 146, 232, 0},
    {Track::Mysound3, 233, 296, 1},
}};

// The span holding a line, and a track's span, among `spans` (the course's by default).
const TrackSpan& spanOf(int line, std::span<const TrackSpan> spans = kTrackSpans);
const TrackSpan& spanOf(Track track, std::span<const TrackSpan> spans = kTrackSpans);
// The label on its track at which a line's stretch begins.
std::string cueLabelOf(int line, std::span<const TrackSpan> spans = kTrackSpans);

struct LineRecord {
    int line = 0;
    int lesson = 0;
    Track track = Track::Mysound;
    std::string cueLabel;
    std::string portraitLabel;
    int title = kNoTitle;  // frame of `lessontitel` on title lines
};

// Index line - 1. `txtconFrameSets` are the frame sets of `txtcon`'s symbol.
using LineTable = std::vector<LineRecord>;
LineTable buildLineTable(const std::map<std::string, std::vector<int>>& txtconFrameSets);

// The track that holds a line's narration; it depends on the line number alone.
Track trackOfLine(int line);
bool isConversationLine(int frame);

}  // namespace conversation
