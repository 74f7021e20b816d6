// `voc`: the vocabulary pages, one segment of the timeline per lesson (frames 1 to 278), and
// frame 279 after the last segment.
//
// Segment N begins with its label frame "textlsN", where `voc` rests closed while lesson N is
// the current lesson (the lesson menu sends it there). Playing from the label runs the opening
// frames into the open frame, whose action stops `voc` and wires the exit control `exitt`.
// The exit, like the main screen's vocabulary button, plays `voc` on through the closing frames
// into the segment's return frame, which sends `voc` back to the segment's own label and
// stops it. So the page that opens is always that of the lesson chosen last; `voc` keeps no
// data of its own beyond where it stands.
//
// The segments are a table. The first frames of segments 1 to 6 and frame 279 stop `voc`;
// those stops never act on their own (a playing `voc` never enters those frames, since every
// return frame leaves by a go-to), but they are kept as the course has them.
#pragma once

#include <array>
#include <string_view>

#include "engine/panel.h"

namespace vocabulary {

class VocabularyPages : public engine::Panel<VocabularyPages> {
public:
    static constexpr const char* kSymbol = "Symbol139_199";
    struct Page {
        int lesson;
        std::string_view label;  // the segment's rest frame carries it
        int firstFrame;
        int openFrame;
        int returnFrame;         // the segment's last frame
        bool firstFrameStops;
    };
    static constexpr std::array<Page, 10> kPages{{
        {1, "textls1", 1, 15, 27, true},
        {2, "textls2", 28, 42, 54, true},
        {3, "textls3", 55, 70, 82, true},
        {4, "textls4", 83, 98, 110, true},
        {5, "textls5", 111, 126, 138, true},
        {6, "textls6", 139, 154, 167, true},
        {7, "textls7", 168, 182, 195, false},
        {8, "textls8", 196, 210, 223, false},
        {9, "textls9", 224, 238, 251, false},
        {10, "textls10", 252, 266, 278, false},
    }};
    static constexpr int kAfterLastPage = 279;  // carries only a stop
    static constexpr std::string_view kExit = "exitt";

    explicit VocabularyPages(engine::Clip& clip);
    // Every segment's label on its first frame, the exit created on its open frame, and the
    // frame after the last segment as the last frame.
    static engine::ContentNeeds needs();

private:
    void openPage();
    void returnToLabel();
};

// The content's class, by which the bundle binds this logic.
class Symbol139_199 final : public VocabularyPages { public: using VocabularyPages::VocabularyPages; };

}  // namespace vocabulary
