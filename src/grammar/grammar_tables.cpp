/*
 * Holds the topic rows and derives from the tables what other code needs: clip paths, segment
 * labels, content requirements and the track reset. Paths are joined from the same constants and
 * rows that pathNeeds turns into requirements, so a renamed instance changes both together.
 */
#include "grammar/grammar_tables.h"

#include <string_view>

#include "engine/engine.h"
#include "grammar/topic_board.h"

namespace grammar {

// The rows own vectors of strings, so they are built once, on the first call, and later calls
// share them.
const std::array<TopicRow, 6>& topics() {
    static const std::array<TopicRow, 6> rows{{
        {"stageg1", 13, "gramar1", "l1", {"l2", "l3", "l4", "l5", "l6", "l7", "l8"}, false, "stageg1_99", "Tween9_101"},
        {"stageg2", 12, "gramar2", "l2", {"l1", "l2"}, false, "stageg2_116", "Tween12_117"},
        {"stageg3", 12, "gramar3", "l3", {"l1", "l2"}, false, "stageg3_123", "Tween15_124"},
        {"stageg4", 13, "gramar4", "l4p1", {"l1", "l2"}, false, "stageg4_129", "Tween18_130"},
        {"stageg5", 12, "gramar5", "l5", {"l1", "l2"}, false, "stageg5_134", "Tween21_135"},
        {"stageg6", 12, "gramar6", "l6", {"l1", "l2", "l3", "l4", "gg"}, true, "stageg6_139", "Tween24_140"},
    }};
    return rows;
}

std::string stagePath(int number) { return std::string(kStagesPath) + "/" + topic(number).stage; }

// The number runs from 1 to 6 and is not checked. Topic 1 gives
// "grammar/grammer/stageg/stageg1/gramar1".
std::string deckPath(int number) { return stagePath(number) + "/" + topic(number).deck; }

std::vector<std::string> segmentLabels(const TrackRow& track) {
    const TopicRow& t = topic(track.topic);
    // The string_view makes this compare characters, not pointers. Topic 4 drives "l4p1", so
    // "l4p2" and "l4p3" get an empty list.
    return std::string_view(t.track) == track.instance ? t.laterSegments : std::vector<std::string>{};
}

std::string trackPath(const char* instance) { return std::string(kTracksPath) + "/" + instance; }

namespace {

// The last part of a path from the root: the instance name it ends in.
std::string lastPart(const char* path) {
    const std::string_view p(path);
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is returned.
    return std::string(p.substr(p.rfind('/') + 1));
}

engine::ContentNeeds::Child onFrameOne(std::string instance, const char* symbol) {
    return {std::move(instance), 1, 1, engine::Symbol::Kind::Clip, symbol, false, {}};
}

}  // namespace

std::vector<engine::ContentNeeds> pathNeeds() {
    engine::ContentNeeds area{kAreaSymbol, 0, {}, {}};
    area.children = {onFrameOne(lastPart(kBoardPath), TopicBoard::kSymbol), onFrameOne(lastPart(kTracksPath), kTrackHolderSymbol),
                     onFrameOne(lastPart(kBackgroundPath), kBackgroundSymbol)};
    engine::ContentNeeds stages{kStageHolderSymbol, 0, {}, {}};
    for (const TopicRow& t : topics()) stages.children.push_back(onFrameOne(t.stage, t.stageSymbol));
    engine::ContentNeeds tracks{kTrackHolderSymbol, 0, {}, {}};
    for (const TrackRow& t : kTracks) tracks.children.push_back(onFrameOne(t.instance, t.symbol));
    const engine::ContentNeeds background{kBackgroundSymbol, 0, {}, {}, kBackgroundOpenFrame};
    return {area, stages, tracks, background};
}

void resetGrammarTracks(engine::Engine& engine) {
    // Each track is looked up by its path at every reset, so no reference to a clip is kept
    // between calls.
    for (const TrackRow& track : kTracks) engine::ClipRef(engine.find(trackPath(track.instance))).gotoAndStop(1);
}

}  // namespace grammar
