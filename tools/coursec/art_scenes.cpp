// Scene pictures drawn from the lessons' rows of the scene table, with the grounds and props
// of art/scene-props.json.
#include <sstream>

#include "art.h"
#include "art_draw.h"

namespace coursec {

// Drawn from the lesson's row of the scene table: the setting, the ground and the props, in
// that order; nothing is guessed from the words of the scene's description.
std::string sceneSvg(const Lesson& l, const SceneProps& props, Problems& problems) {
    const ScenePicture& p = l.picture;
    const unsigned h = hashOf(l.title);
    // The props of one layer, in the order the row gives them.
    auto layer = [&](PropLayer which) {
        std::string out;
        for (const auto& name : p.props)
            if (const SceneProp* prop = props.prop(name); prop && prop->layer == which)
                out += drawProp(*prop, h, "scene of lesson " + std::to_string(l.number), problems);
        return out;
    };
    std::ostringstream o;
    o << R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360" viewBox="0 0 640 360">)";
    o << "<rect width='640' height='360' fill='" << (p.outdoor ? "#9fd3f5" : "#f3e7d3") << "'/>";
    if (p.outdoor) o << "<circle cx='" << 380 - int(h % 80) << "' cy='70' r='34' fill='#ffe27a'/>";
    if (!p.outdoor) {
        o << "<rect x='380' y='50' width='200' height='140' rx='8' fill='#bfe3f7' stroke='#8a6d4e' stroke-width='8'/>";
        // A view through the window is drawn in it, under the window's bars.
        o << layer(PropLayer::window);
        o << "<path d='M480 50 V190 M380 120 H580' stroke='#8a6d4e' stroke-width='6'/>";
    }
    // Far things stand behind the ground's horizon; the rest stands on it. A lesson without a
    // row in the scene table (already a problem) has no ground to draw.
    o << layer(PropLayer::far);
    if (const std::string* ground = props.groundColour(p.ground)) o << "<rect y='250' width='640' height='110' fill='" << *ground << "'/>";
    o << layer(PropLayer::ground);
    o << "</svg>";
    return o.str();
}

}  // namespace coursec
