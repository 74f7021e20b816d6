#include "conversation/line_table.h"

namespace conversation {

namespace {

// The lines each track holds. Lines on `mysound3` start at the label one higher than their
// own number ("s234" for line 233): the content was laid out that way.
struct TrackSpan {
    Track track;
    int firstLine;
    int lastLine;
    int cueNumberOffset;
};
constexpr std::array<TrackSpan, 3> kTrackSpans{{
    {Track::Mysound, 1, 145, 0},
    {Track::Mysound2, 146, 232, 0},
    {Track::Mysound3, 233, 296, 1},
}};

// Lines whose cue label breaks the "s" + number rule.
struct CueException {
    int line;
    std::string_view label;
};
constexpr std::array<CueException, 3> kCueExceptions{{
    {1, "mm1"},
    {112, "ss112"},
    {191, "sx191"},
}};

const TrackSpan& spanOf(int line) {
    for (const TrackSpan& span : kTrackSpans)
        if (line <= span.lastLine) return span;
    return kTrackSpans.back();
}

std::string cueLabelOf(int line) {
    for (const CueException& e : kCueExceptions)
        if (e.line == line) return std::string(e.label);
    return "s" + std::to_string(line + spanOf(line).cueNumberOffset);
}

int titleOf(const Lesson& lesson, int line) {
    if (line == lesson.firstLine) return lesson.number;
    if (line == lesson.lastLine && lesson.lastLineSetsTitle) return lesson.number;
    return kNoTitle;
}

}  // namespace

std::string_view trackName(Track track) {
    switch (track) {
        case Track::Mysound: return "mysound";
        case Track::Mysound2: return "mysound2";
        case Track::Mysound3: return "mysound3";
    }
    return "mysound";
}

bool isConversationLine(int frame) { return frame >= 1 && frame <= kLineCount; }

Track trackOfLine(int line) { return spanOf(line).track; }

LineTable buildLineTable(const std::map<std::string, std::vector<int>>& txtconFrameSets) {
    LineTable table(kLineCount);
    for (const Lesson& lesson : kLessons) {
        for (int line = lesson.firstLine; line <= lesson.lastLine; ++line) {
            LineRecord& r = table[size_t(line - 1)];
            r.line = line;
            r.lesson = lesson.number;
            r.track = trackOfLine(line);
            r.cueLabel = cueLabelOf(line);
            r.title = titleOf(lesson, line);
        }
    }
    for (const auto& [setName, lines] : txtconFrameSets) {
        if (!setName.starts_with(kPortraitSetPrefix)) continue;
        const std::string portrait = setName.substr(kPortraitSetPrefix.size());
        for (int line : lines)
            if (isConversationLine(line)) table[size_t(line - 1)].portraitLabel = portrait;
    }
    return table;
}

}  // namespace conversation
