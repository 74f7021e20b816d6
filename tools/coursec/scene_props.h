// The grounds and props a lesson's scene picture can show, as content/art/scene-props.json
// draws them on the scene's 640 x 360 canvas (the ground starts at y 250).
//
// A prop is a list of drawing steps. A step is an SVG fragment whose {EXPRESSION}s are
// replaced by their whole-number values, or a repeat of steps:
//   {"repeat": COUNT, "as": NAME, "let": {NAME: EXPRESSION, ...}, "cycle": {NAME: [TEXT, ...]},
//    "draw": [STEP, ...]}
// which draws its steps COUNT times with NAME counting from 0, each `let` worked out again on
// every pass and each `cycle` name standing for the pass's item of its list (taken in turn).
// Expressions hold whole numbers, names, + - * / % >> << and brackets; `h` is the number
// that varies a picture from lesson to lesson. The right side of / and % is a whole number
// above 0, so that no lesson's picture can fail to draw.
//
// A prop's layer says where it stands: "ground" (on the ground, in front), "far" (behind the
// horizon, drawn before the ground) or "window" (seen through an indoor scene's window, under
// its bars; an outdoor scene has no window and does not draw it).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "problems.h"

namespace coursec {

enum class PropLayer { ground, far, window };

struct SceneProp {
    std::string name;
    PropLayer layer = PropLayer::ground;
    nlohmann::ordered_json draw;   // the steps, as the file gives them (checked when read)
};

struct SceneProps {
    std::vector<SceneProp> props;                               // in the file's order
    std::vector<std::pair<std::string, std::string>> grounds;   // name, colour

    const SceneProp* prop(const std::string& name) const;
    const std::string* groundColour(const std::string& name) const;
    std::string groundNames() const;   // "floor, grass, paving"
};

// Every prop is checked as it is read: a step that is neither text nor a repeat, an
// expression that does not parse or names what is not in reach, an unknown layer.
SceneProps readSceneProps(const std::string& file, Problems& problems);

// Repeats are held to this many passes, so a count that grows with `h` cannot run away.
inline constexpr long long kMostPropRepeats = 1000;

// The prop's SVG for the variation `h`; a repeat whose count leaves 0..kMostPropRepeats is
// a problem named by `where`.
std::string drawProp(const SceneProp& prop, unsigned h, const std::string& where, Problems& problems);

}  // namespace coursec
