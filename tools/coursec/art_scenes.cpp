// Scene pictures drawn from the lessons' rows of the scene table.
#include <sstream>

#include "art.h"
#include "art_draw.h"

namespace coursec {

namespace {

// One prop of a scene picture: its drawing on the 640 x 360 canvas (the ground starts at 250).
// `h` varies what is drawn from lesson to lesson (the heights of buildings).
std::string sceneProp(const std::string& prop, unsigned h) {
    std::ostringstream o;
    if (prop == "buildings") {
        for (int i = 0; i < 6; ++i) {
            int hgt = 90 + int((h >> i) % 90);
            o << "<rect x='" << 10 + i * 70 << "' y='" << 250 - hgt << "' width='60' height='" << hgt << "' fill='" << (i % 2 ? "#c9b79c" : "#a99277") << "'/>";
            for (int w = 0; w < hgt / 30; ++w) o << "<rect x='" << 22 + i * 70 << "' y='" << 262 - hgt + w * 30 << "' width='14' height='14' fill='#fff6d5'/>";
        }
    } else if (prop == "tower-on-hill") {
        // Far off to the right, clear of the street in front.
        o << "<ellipse cx='560' cy='252' rx='120' ry='56' fill='#8fbf7a'/>"
             "<rect x='548' y='120' width='30' height='90' fill='#f8fafc' stroke='#94a3b8' stroke-width='3'/>"
             "<path d='M543 122 L563 96 L583 122 Z' fill='#cbd5e1' stroke='#94a3b8' stroke-width='3'/>"
             "<rect x='557' y='136' width='12' height='16' rx='6' fill='#64748b'/>";
    } else if (prop == "clock") {
        o << "<circle cx='200' cy='110' r='36' fill='#fff' stroke='#333' stroke-width='6'/><path d='M200 110 V86 M200 110 H220' stroke='#333' stroke-width='5'/>";
    } else if (prop == "train") {
        o << "<rect x='300' y='190' width='320' height='70' rx='16' fill='#d23c3c'/><rect x='320' y='205' width='40' height='26' fill='#dff3ff'/><rect x='380' y='205' width='40' height='26' fill='#dff3ff'/><rect x='440' y='205' width='40' height='26' fill='#dff3ff'/><rect x='280' y='262' width='360' height='6' fill='#555'/>";
    } else if (prop == "lake") {
        o << "<ellipse cx='420' cy='295' rx='170' ry='38' fill='#4fa3dc'/>";
    } else if (prop == "tree") {
        o << "<rect x='96' y='170' width='16' height='90' fill='#7a5230'/><circle cx='104' cy='160' r='52' fill='#3f9a4f'/>";
    } else if (prop == "plant") {
        o << "<rect x='40' y='214' width='44' height='40' rx='6' fill='#b5651d'/><circle cx='62' cy='196' r='30' fill='#3f9a4f'/><circle cx='44' cy='206' r='18' fill='#4fae5c'/>";
    } else if (prop == "bench") {
        o << "<rect x='150' y='270' width='90' height='10' fill='#8a5a34'/><rect x='156' y='280' width='8' height='22' fill='#555'/><rect x='226' y='280' width='8' height='22' fill='#555'/>";
    } else if (prop == "dog") {
        o << "<ellipse cx='250' cy='290' rx='34' ry='18' fill='#8a5a34'/><circle cx='285' cy='276' r='14' fill='#8a5a34'/><rect x='228' y='300' width='8' height='18' fill='#8a5a34'/><rect x='262' y='300' width='8' height='18' fill='#8a5a34'/>";
    } else if (prop == "desk") {
        o << "<rect x='60' y='230' width='300' height='24' rx='6' fill='#8a5a34'/><rect x='80' y='254' width='20' height='80' fill='#6e4528'/><rect x='320' y='254' width='20' height='80' fill='#6e4528'/>";
    } else if (prop == "laptop") {
        o << "<path d='M196 228 L206 176 H286 L296 228 Z' fill='#333'/><path d='M212 182 H280 L272 220 H220 Z' fill='#7fc6f2'/>";
    } else if (prop == "computer") {
        o << "<rect x='200' y='150' width='100' height='66' rx='6' fill='#333'/><rect x='207' y='157' width='86' height='52' fill='#7fc6f2'/><rect x='240' y='216' width='20' height='14' fill='#444'/>";
    } else if (prop == "candles") {
        o << "<rect x='150' y='200' width='12' height='30' fill='#fff'/><ellipse cx='156' cy='194' rx='6' ry='10' fill='#ffb52e'/><rect x='250' y='200' width='12' height='30' fill='#fff'/><ellipse cx='256' cy='194' rx='6' ry='10' fill='#ffb52e'/>";
    } else if (prop == "bell") {
        o << "<path d='M120 230 Q120 205 140 205 Q160 205 160 230 Z' fill='#e0b13a'/>";
    } else if (prop == "posters") {
        o << "<rect x='60' y='60' width='90' height='120' fill='#ffd166'/><circle cx='105' cy='100' r='22' fill='#ef476f'/><rect x='180' y='60' width='90' height='120' fill='#06d6a0'/><path d='M190 170 L225 90 L260 170 Z' fill='#118ab2'/>";
    } else if (prop == "clothes-rail") {
        const char* cols[] = {"#e76f51", "#2a9d8f", "#e9c46a", "#264653", "#f4a261"};
        o << "<path d='M40 110 H300' stroke='#666' stroke-width='6'/>";
        for (int i = 0; i < 5; ++i) o << "<path d='M" << 60 + i * 50 << " 110 l-20 30 v90 h40 v-90 z' fill='" << cols[i] << "'/>";
    } else if (prop == "mirror") {
        o << "<ellipse cx='340' cy='170' rx='30' ry='60' fill='#d8eef8' stroke='#b08a5b' stroke-width='6'/>";
    } else if (prop == "sign") {
        o << "<rect x='456' y='170' width='8' height='90' fill='#555'/><rect x='416' y='160' width='88' height='28' rx='4' fill='#2f6fbd'/>"
             "<rect x='426' y='170' width='50' height='6' rx='3' fill='#e0ecff'/>";
    } else if (prop == "phone-call") {
        o << "<rect x='316' y='0' width='8' height='360' fill='#ffffff'/><rect x='120' y='150' width='40' height='70' rx='8' fill='#333'/><rect x='470' y='150' width='40' height='70' rx='8' fill='#333'/><rect x='400' y='230' width='200' height='50' rx='20' fill='#d4668f'/>";
    } else if (prop == "sea-view") {
        o << "<rect x='384' y='130' width='192' height='56' fill='#3c8fd1'/>";
    } else if (prop == "park-view") {
        o << "<rect x='384' y='140' width='192' height='46' fill='#7cc36e'/><circle cx='430' cy='134' r='20' fill='#3f9a4f'/><circle cx='520' cy='128' r='26' fill='#3f9a4f'/>";
    }
    return o.str();
}

const char* groundColour(const std::string& ground) {
    if (ground == "grass") return "#7cc36e";
    if (ground == "paving") return "#b9b3a8";
    return "#d9b98f";  // a wooden floor
}

}  // namespace

// Drawn from the lesson's row of the scene table: the setting, the ground and the props, in
// that order; nothing is guessed from the words of the scene's description.
std::string sceneSvg(const Lesson& l) {
    const ScenePicture& p = l.picture;
    const unsigned h = hashOf(l.title);
    std::ostringstream o;
    o << R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360" viewBox="0 0 640 360">)";
    o << "<rect width='640' height='360' fill='" << (p.outdoor ? "#9fd3f5" : "#f3e7d3") << "'/>";
    if (p.outdoor) o << "<circle cx='" << 380 - int(h % 80) << "' cy='70' r='34' fill='#ffe27a'/>";
    if (!p.outdoor) {
        o << "<rect x='380' y='50' width='200' height='140' rx='8' fill='#bfe3f7' stroke='#8a6d4e' stroke-width='8'/>";
        // A view through the window is drawn in it, under the window's bars.
        for (const auto& prop : p.props)
            if (prop == "sea-view" || prop == "park-view") o << sceneProp(prop, h);
        o << "<path d='M480 50 V190 M380 120 H580' stroke='#8a6d4e' stroke-width='6'/>";
    }
    // Far things stand behind the ground's horizon; the rest stands on it.
    for (const auto& prop : p.props)
        if (prop == "tower-on-hill") o << sceneProp(prop, h);
    o << "<rect y='250' width='640' height='110' fill='" << groundColour(p.ground) << "'/>";
    for (const auto& prop : p.props)
        if (prop != "tower-on-hill" && prop != "sea-view" && prop != "park-view") o << sceneProp(prop, h);
    o << "</svg>";
    return o.str();
}

}  // namespace coursec
