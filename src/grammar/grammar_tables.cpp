#include "grammar/grammar_tables.h"

#include "engine/engine.h"

namespace grammar {

const std::array<TopicRow, 6>& topics() {
    static const std::array<TopicRow, 6> rows{{
        {"stageg1", 13, "gramar1", "l1", {"l2", "l3", "l4", "l5", "l6", "l7", "l8"}, false},
        {"stageg2", 12, "gramar2", "l2", {"l1", "l2"}, false},
        {"stageg3", 12, "gramar3", "l3", {"l1", "l2"}, false},
        {"stageg4", 13, "gramar4", "l4p1", {"l1", "l2"}, false},
        {"stageg5", 12, "gramar5", "l5", {"l1", "l2"}, false},
        {"stageg6", 12, "gramar6", "l6", {"l1", "l2", "l3", "l4", "gg"}, true},
    }};
    return rows;
}

std::string stagePath(int number) { return std::string(kStagesPath) + "/" + topic(number).stage; }

std::string deckPath(int number) { return stagePath(number) + "/" + topic(number).deck; }

std::string trackPath(const char* instance) { return std::string(kTracksPath) + "/" + instance; }

void resetGrammarTracks(engine::Engine& engine) {
    for (const TrackRow& track : kTracks) engine::ClipRef(engine.find(trackPath(track.instance))).gotoAndStop(1);
}

}  // namespace grammar
