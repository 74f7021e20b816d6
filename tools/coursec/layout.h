// The layout of every clip: hand-made symbols from content/layout/*.json merged with the
// symbols coursec generates from the course texts and the narration layout.
//
// Hand-made layout files hold {"symbols": {NAME: SYMBOL}} in the bundle's own symbol syntax,
// with one addition: a text string may name a course text as "{{about}}", "{{help.N}}",
// "{{page11}}", "{{title.N}}". Generated symbols take their look from content/layout/style.json.
// A hand-made symbol of the same name replaces a generated one.
//
// Where it is: layout.cpp (buildLayout: the merging), layout_sections.cpp (the generated
// symbols), layout_macros.cpp (the hand-made files' "make", "enter" and "panel" and the
// {{text}} substitution), layout_json.cpp (the placement builders both use).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"
#include "sources.h"

namespace coursec {

using ojson = nlohmann::ordered_json;

struct TrackSymbol {
    std::string symbol;
    int frames = 1;
    std::map<std::string, int> labels;
    std::map<std::string, std::vector<int>> frameSets;
    std::vector<std::pair<std::string, int>> sounds;   // sound id, frame
};

// The bundle's two typefaces: their ids and the files of the build's font folder they are.
inline constexpr std::pair<const char*, const char*> kTypefaces[] = {{"body", "DejaVuSans.ttf"}, {"bold", "DejaVuSans-Bold.ttf"}};

struct LayoutInputs {
    const Course* course = nullptr;
    std::vector<TrackSymbol> tracks;                   // conversation and grammar tracks
    ojson style = ojson::object();
    std::string fontDir;  // the two typefaces, so that texts laid out to flow are measured
};

// The bundle's sound ids of a conversation line's narration and of a grammar segment's (k from 1).
std::string lineSoundId(int line);
std::string grammarSoundId(const std::string& track, size_t k);

// Where the grammar decks show their captions: under the slide's text, between its Back and
// Next buttons (local units of a deck).
inline constexpr engine::Rect kCaptionBand{156, 412, 808, 74};

// Fills `symbols` (name -> symbol JSON). Problems are appended.
void buildLayout(const std::string& layoutFolder, const LayoutInputs& in, ojson& symbols, Problems& problems);

// "#rrggbb" as the engine draws it under `tint` (the channels only; alpha is dropped).
std::string tintedColour(const std::string& colour, const engine::ColorTransform& tint);

// Replaces {{key}} in every string of `j` by texts[key]; unknown keys are reported.
void substituteTexts(ojson& j, const std::map<std::string, std::string>& texts, Problems& problems, const engine::Problem& where);

}  // namespace coursec
