#include "conversation/line_table.h"

namespace conversation {

namespace {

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

int titleOf(const Lesson& lesson, int line) {
    if (line == lesson.firstLine) return lesson.number;
    if (line == lesson.lastLine && lesson.lastLineSetsTitle) return lesson.number;
    return kNoTitle;
}

}  // namespace

const TrackSpan& spanOf(int line, std::span<const TrackSpan> spans) {
    for (const TrackSpan& span : spans)
        if (line <= span.lastLine) return span;
    return spans.back();
}

const TrackSpan& spanOf(Track track, std::span<const TrackSpan> spans) {
    for (const TrackSpan& span : spans)
        if (span.track == track) return span;
    return spans.back();
}

std::string cueLabelOf(int line, std::span<const TrackSpan> spans) {
    // The exceptions win over the number rule whichever spans are passed in.
    for (const CueException& e : kCueExceptions)
        if (e.line == line) return std::string(e.label);
    return "s" + std::to_string(line + spanOf(line, spans).cueNumberOffset);
}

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
        // Numbers outside 1 to 296 are skipped, which keeps the index inside the table.
        for (int line : lines)
            if (isConversationLine(line)) table[size_t(line - 1)].portraitLabel = portrait;
    }
    return table;
}

}  // namespace conversation
