#include "art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "narration.h"
#include "stb_image_write.h"

namespace fs = std::filesystem;

namespace coursec {

std::vector<Picture> readArt(const std::string& artFolder, Problems& problems) {
    std::vector<Picture> out;
    if (!fs::is_directory(artFolder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(artFolder)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        const fs::path relative = fs::relative(e.path(), artFolder);
        const std::string group = relative.has_parent_path() ? relative.begin()->string() : "art";
        std::string rel = fs::path(relative).replace_extension("").string();
        std::replace(rel.begin(), rel.end(), '/', '_');
        std::replace(rel.begin(), rel.end(), '-', '_');
        if (!validId(rel)) { problems.push_back({.file = e.path().string(), .what = "picture names use a-z 0-9 _ only"}); continue; }
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        out.push_back({rel, ss.str(), e.path().string(), group});
    }
    std::sort(out.begin(), out.end(), [](const Picture& a, const Picture& b) { return a.id < b.id; });
    return out;
}

namespace {

// Words of a speaker's look mapped to colours.
struct Named { const char* word; const char* colour; };
const Named kHair[] = {{"white", "#eeeeee"}, {"grey", "#a7a9ac"}, {"red", "#c8552b"}, {"blonde", "#e8c468"},
                       {"blond", "#e8c468"}, {"fair", "#e3c77f"}, {"black", "#2b2628"}, {"dark", "#3b2e2a"},
                       {"brown", "#7a4b2a"}};
const Named kCloth[] = {{"green", "#3f9a5b"}, {"yellow", "#f2c230"}, {"blue", "#3d6fb6"}, {"navy", "#27386b"},
                        {"red", "#c93c3c"}, {"orange", "#ee8a2d"}, {"purple", "#7b4fa6"}, {"pink", "#e77fb0"},
                        {"grey", "#8b8f97"}, {"cream", "#efe3c6"}, {"white", "#f4f4f4"}, {"black", "#2e2e33"},
                        {"denim", "#4d6f9c"}, {"brown", "#8a5a3b"}};
const char* kSkin[] = {"#f6d3b3", "#e8b48f", "#c98e66", "#a86f4c", "#f1c7a1", "#7d5238"};
const char* kBack[] = {"#dbeafe", "#fde68a", "#d1fae5", "#fce7f3", "#e0e7ff", "#ffedd5", "#ccfbf1", "#ede9fe"};

bool has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

unsigned hashOf(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char c : s) { h ^= c; h *= 16777619u; }
    return h;
}

std::string hairColour(const std::string& look) {
    // The colour word standing before "hair" (or "beard") wins; else the first hair word found.
    size_t at = look.find("hair");
    if (at == std::string::npos) at = look.find("beard");
    std::string before = at == std::string::npos ? look : look.substr(0, at);
    size_t best = std::string::npos;
    const char* colour = "#5a3d2b";
    for (const auto& n : kHair) {
        size_t p = before.rfind(n.word);
        if (p != std::string::npos && (best == std::string::npos || p > best)) { best = p; colour = n.colour; }
    }
    return colour;
}

std::string clothColour(const std::string& look) {
    // The first colour word after the hair description names the clothes.
    size_t at = look.find("hair");
    std::string after = at == std::string::npos ? look : look.substr(at + 4);
    size_t best = std::string::npos;
    const char* colour = "#5b7db1";
    for (const auto& n : kCloth) {
        size_t p = after.find(n.word);
        if (p != std::string::npos && p < best) { best = p; colour = n.colour; }
    }
    return colour;
}

}  // namespace

std::string portraitSvg(const Speaker& s, int lesson) {
    const std::string look = lower(s.look);
    const unsigned h = hashOf(s.name + std::to_string(lesson));
    const bool female = s.gender == "female";
    const bool child = s.age == "child", older = s.age == "older";
    const std::string hair = hairColour(look);
    const std::string cloth = clothColour(look);
    const std::string skin = kSkin[h % 6];
    const std::string back = kBack[(h / 7) % 8];
    const double faceR = child ? 62 : 70;
    const double cy = child ? 124 : 116;
    std::ostringstream o;
    o << R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)";
    o << "<circle cx='128' cy='128' r='126' fill='" << back << "'/>";
    // Long hair falls behind the shoulders.
    const bool longHair = has(look, "long") || has(look, "ponytail") || (female && !has(look, "short") && !has(look, "bun") && !has(look, "bob"));
    if (longHair) o << "<rect x='" << 128 - faceR - 10 << "' y='" << cy - 20 << "' width='" << 2 * faceR + 20 << "' height='130' rx='40' fill='" << hair << "'/>";
    // Shoulders and clothes.
    o << "<path d='M28 256 C36 196 80 182 128 182 C176 182 220 196 228 256 Z' fill='" << cloth << "'/>";
    o << "<rect x='112' y='" << cy + faceR - 16 << "' width='32' height='28' fill='" << skin << "'/>";
    if (has(look, "tie")) o << "<path d='M122 186 L134 186 L138 230 L128 244 L118 230 Z' fill='#2f4fa0'/>";
    if (has(look, "bow tie")) o << "<path d='M110 190 L128 198 L146 190 L146 206 L128 198 L110 206 Z' fill='#111'/>";
    if (has(look, "scarf")) o << "<rect x='92' y='180' width='72' height='18' rx='9' fill='" << cloth << "' stroke='#00000033' stroke-width='3'/>";
    if (has(look, "stethoscope")) o << "<path d='M104 186 Q128 236 152 186' stroke='#444' stroke-width='5' fill='none'/><circle cx='128' cy='214' r='7' fill='#888'/>";
    // Face.
    o << "<ellipse cx='128' cy='" << cy << "' rx='" << faceR * 0.86 << "' ry='" << faceR << "' fill='" << skin << "'/>";
    // Hair on top.
    const bool curly = has(look, "curly") || has(look, "messy");
    if (curly) {
        for (int i = 0; i < 7; ++i)
            o << "<circle cx='" << 128 - faceR * 0.8 + i * faceR * 0.27 << "' cy='" << cy - faceR * 0.78 + (i % 2) * 8 << "' r='" << faceR * 0.26 << "' fill='" << hair << "'/>";
    } else {
        o << "<path d='M" << 128 - faceR * 0.9 << " " << cy - 4 << " C" << 128 - faceR << " " << cy - faceR * 1.3 << " " << 128 + faceR << " " << cy - faceR * 1.3
          << " " << 128 + faceR * 0.9 << " " << cy - 4 << " C" << 128 + faceR * 0.5 << " " << cy - faceR * 0.6 << " " << 128 - faceR * 0.3 << " " << cy - faceR * 0.75
          << " " << 128 - faceR * 0.9 << " " << cy - 4 << " Z' fill='" << hair << "'/>";
    }
    if (has(look, "bun")) o << "<circle cx='128' cy='" << cy - faceR - 14 << "' r='22' fill='" << hair << "'/>";
    if (has(look, "ponytail")) o << "<ellipse cx='" << 128 + faceR << "' cy='" << cy - 10 << "' rx='16' ry='40' fill='" << hair << "'/>";
    if (has(look, "cap") || has(look, "hat"))
        o << "<path d='M" << 128 - faceR * 0.95 << " " << cy - faceR * 0.55 << " Q128 " << cy - faceR * 1.5 << " " << 128 + faceR * 0.95 << " " << cy - faceR * 0.55
          << " Z' fill='#1f2a44'/><rect x='" << 128 - faceR << "' y='" << cy - faceR * 0.62 << "' width='" << 2 * faceR << "' height='10' rx='5' fill='#141c30'/>";
    // Eyes, brows, mouth.
    const double ey = cy - faceR * 0.08;
    o << "<circle cx='" << 128 - faceR * 0.33 << "' cy='" << ey << "' r='6' fill='#2b2b2b'/><circle cx='" << 128 + faceR * 0.33 << "' cy='" << ey << "' r='6' fill='#2b2b2b'/>";
    o << "<path d='M" << 128 - faceR * 0.45 << " " << ey - 14 << " l20 -3' stroke='" << hair << "' stroke-width='4' stroke-linecap='round'/>";
    o << "<path d='M" << 128 + faceR * 0.45 << " " << ey - 14 << " l-20 -3' stroke='" << hair << "' stroke-width='4' stroke-linecap='round'/>";
    if (has(look, "glasses"))
        o << "<g fill='none' stroke='#333' stroke-width='3.5'><circle cx='" << 128 - faceR * 0.33 << "' cy='" << ey << "' r='15'/><circle cx='" << 128 + faceR * 0.33 << "' cy='" << ey
          << "' r='15'/><path d='M" << 128 - faceR * 0.33 + 15 << " " << ey << " L" << 128 + faceR * 0.33 - 15 << " " << ey << "'/></g>";
    if (has(look, "beard"))
        o << "<path d='M" << 128 - faceR * 0.8 << " " << cy + 4 << " Q128 " << cy + faceR * 1.35 << " " << 128 + faceR * 0.8 << " " << cy + 4 << " Q128 " << cy + faceR * 0.55 << " "
          << 128 - faceR * 0.8 << " " << cy + 4 << " Z' fill='" << hair << "'/>";
    o << "<path d='M" << 128 - faceR * 0.28 << " " << cy + faceR * 0.35 << " Q128 " << cy + faceR * 0.58 << " " << 128 + faceR * 0.28 << " " << cy + faceR * 0.35
      << "' stroke='#8a3b3b' stroke-width='5' fill='none' stroke-linecap='round'/>";
    if (female) o << "<circle cx='" << 128 - faceR * 0.55 << "' cy='" << cy + faceR * 0.2 << "' r='9' fill='#f28b8b' opacity='0.45'/><circle cx='" << 128 + faceR * 0.55 << "' cy='" << cy + faceR * 0.2 << "' r='9' fill='#f28b8b' opacity='0.45'/>";
    if (has(look, "earrings")) o << "<circle cx='" << 128 - faceR * 0.86 << "' cy='" << cy + 16 << "' r='6' fill='#f5c542'/><circle cx='" << 128 + faceR * 0.86 << "' cy='" << cy + 16 << "' r='6' fill='#f5c542'/>";
    if (older) o << "<path d='M" << 128 - faceR * 0.5 << " " << cy - faceR * 0.42 << " q14 -5 28 0 M" << 128 + faceR * 0.22 << " " << cy - faceR * 0.42 << " q14 -5 28 0' stroke='#00000030' stroke-width='3' fill='none'/>";
    o << "</svg>";
    return o.str();
}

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

// The narrator, who reads the story lines: a storyteller at a microphone with an open book.
std::string narratorSvg() {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)"
           "<circle cx='128' cy='128' r='126' fill='#e0e7ff'/>"
           "<path d='M40 256 C48 200 88 184 128 184 C168 184 208 200 216 256 Z' fill='#4f46e5'/>"
           "<rect x='114' y='160' width='28' height='28' fill='#e8b48f'/>"
           "<ellipse cx='128' cy='116' rx='56' ry='64' fill='#e8b48f'/>"
           "<path d='M72 112 C66 50 190 50 184 112 C170 82 120 72 72 112 Z' fill='#5a3d2b'/>"
           // headphones
           "<path d='M66 118 C60 40 196 40 190 118' fill='none' stroke='#1f2937' stroke-width='10'/>"
           "<rect x='56' y='104' width='22' height='40' rx='10' fill='#1f2937'/><rect x='178' y='104' width='22' height='40' rx='10' fill='#1f2937'/>"
           // face
           "<circle cx='108' cy='112' r='6' fill='#2b2b2b'/><circle cx='148' cy='112' r='6' fill='#2b2b2b'/>"
           "<path d='M110 142 Q128 156 146 142' stroke='#8a3b3b' stroke-width='5' fill='none' stroke-linecap='round'/>"
           // microphone on a boom
           "<path d='M190 140 Q200 170 166 176' fill='none' stroke='#374151' stroke-width='5'/>"
           "<rect x='150' y='166' width='22' height='16' rx='8' fill='#111827'/>"
           // the open book
           "<path d='M60 206 L128 220 L196 206 L196 248 L128 256 L60 248 Z' fill='#fef3c7' stroke='#b45309' stroke-width='4'/>"
           "<path d='M128 220 V256' stroke='#b45309' stroke-width='4'/>"
           "<path d='M74 218 L116 226 M74 230 L116 238 M140 226 L182 218 M140 238 L182 230' stroke='#d6a25a' stroke-width='3'/>"
           "</svg>";
}

std::vector<Picture> generatedArt(const Course& course) {
    std::vector<Picture> out;
    out.push_back({"portrait_narrator", narratorSvg(), "generated", "narrator"});
    for (const auto& l : course.lessons) {
        // A lesson's scene is drawn on the main screen without its speakers, who appear as it plays.
        const std::string lesson = std::to_string(l.number);
        for (const auto& s : l.speakers)
            out.push_back({"portrait_l" + lesson + s.role, portraitSvg(s, l.number), "generated", "portraits_l" + lesson});
        // Scenes are drawn at the size they are made (the layout places them 640 x 360).
        out.push_back({"scene_" + lesson, sceneSvg(l), "generated", "scene_" + lesson, false});
    }
    return out;
}

namespace {

struct Raster {
    std::string id, group;
    bool drawnSmaller = true;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// At the size the SVG declares, or `size` x `size` pixels when that is given.
bool rasterise(const Picture& p, Raster& r, std::string& why, int size = 0) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(p.svg.data()), p.svg.size(), &err);
    if (!handle) { why = err ? err->message : "unreadable SVG"; if (err) g_error_free(err); return false; }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        why = "the SVG declares no width and height";
        g_object_unref(handle);
        return false;
    }
    r.w = size > 0 ? size : int(std::ceil(w));
    r.h = size > 0 ? size : int(std::ceil(h));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(r.w), double(r.h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) { why = err ? err->message : "cannot render"; if (err) g_error_free(err); }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    r.rgba.resize(size_t(r.w) * r.h * 4);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned char* px = data + y * stride + x * 4;  // BGRA, premultiplied
            unsigned a = px[3];
            unsigned char* o = &r.rgba[(size_t(y) * r.w + x) * 4];
            auto un = [&](unsigned c) { return a ? static_cast<unsigned char>(std::min(255u, (c * 255 + a / 2) / a)) : 0; };
            o[0] = un(px[2]); o[1] = un(px[1]); o[2] = un(px[0]); o[3] = static_cast<unsigned char>(a);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    r.id = p.id;
    return ok;
}

// Shelf packing with a 2-pixel gutter between pictures, so the smaller levels do not bleed from
// one into the next. The page's edges need none: texture lookups stop at the edge.
constexpr int kGutter = 2;

struct Page {
    int w = 0, h = 0, levels = 1;
    std::vector<unsigned char> rgba;
};
struct Placed {
    const Raster* raster = nullptr;
    int page = 0, x = 0, y = 0;
};
struct Shelves {
    std::vector<Placed> placed;
    std::vector<std::pair<int, int>> used;  // per page: the width and height its pictures reach
};

// Pictures (tallest first) on shelves of pages `width` wide and up to `height` high.
Shelves shelfPack(const std::vector<Raster*>& pictures, int width, int height) {
    Shelves out;
    int x = 0, y = 0, shelf = 0;
    out.used.push_back({0, 0});
    for (const Raster* r : pictures) {
        if (x > 0 && x + r->w > width) { x = 0; y += shelf + kGutter; shelf = 0; }
        if (y > 0 && y + r->h > height) {
            out.used.push_back({0, 0});
            x = 0, y = 0, shelf = 0;
        }
        out.placed.push_back({r, int(out.used.size()) - 1, x, y});
        auto& [usedW, usedH] = out.used.back();
        usedW = std::max(usedW, x + r->w);
        usedH = std::max(usedH, y + r->h);
        x += r->w + kGutter;
        shelf = std::max(shelf, r->h);
    }
    return out;
}

// The shelf width, of the powers of two up to `largest`, whose cropped pages take the fewest
// pixels: a small group gets a small page rather than a strip of a large one.
Shelves smallestPacking(const std::vector<Raster*>& pictures, int largest, const std::function<int(int)>& cropped) {
    int widest = 0;
    for (const Raster* r : pictures) widest = std::max(widest, r->w);
    // Of two that take as many pixels, the squarer.
    auto longestSide = [&](const Shelves& s) {
        int side = 0;
        for (const auto& [w, h] : s.used) side = std::max({side, cropped(w), cropped(h)});
        return side;
    };
    Shelves best;
    size_t bestPixels = 0;
    for (int width = cropped(1); width <= largest; width *= 2) {
        if (width < widest) continue;
        Shelves packed = shelfPack(pictures, width, largest);
        size_t pixels = 0;
        for (const auto& [w, h] : packed.used) pixels += size_t(cropped(w)) * size_t(cropped(h));
        if (best.placed.empty() || pixels < bestPixels || (pixels == bestPixels && longestSide(packed) < longestSide(best)))
            best = std::move(packed), bestPixels = pixels;
    }
    return best;
}

}  // namespace

bool writeIcons(const std::string& svgFile, const std::string& folder, Problems& problems) {
    std::ifstream in(svgFile);
    if (!in) {
        problems.push_back({.file = svgFile, .what = "the application icon is missing"});
        return false;
    }
    std::stringstream svg;
    svg << in.rdbuf();
    std::filesystem::create_directories(folder);
    for (int size : kIconSizes) {
        Raster r;
        std::string why;
        if (!rasterise({"icon", svg.str(), svgFile}, r, why, size)) {
            problems.push_back({.file = svgFile, .what = why});
            return false;
        }
        const std::string file = folder + "/" + std::to_string(size) + ".png";
        if (!stbi_write_png(file.c_str(), size, size, 4, r.rgba.data(), size * 4)) {
            problems.push_back({.what = "cannot write " + file});
            return false;
        }
    }
    return true;
}

ArtResult buildAtlases(const std::vector<Picture>& pictures, const std::string& bundleFolder, int atlasSize,
                       const std::function<void(const char*, size_t, size_t)>& progress) {
    auto report = [&](const char* what, size_t done, size_t total) {
        if (progress) progress(what, done, total);
    };
    ArtResult res;
    std::vector<Raster> rasters(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        rasters[i].group = pictures[i].group;
        rasters[i].drawnSmaller = pictures[i].drawnSmaller;
    }
    std::vector<std::string> why(pictures.size());
    std::vector<char> ok(pictures.size(), 0);
    // One picture after another: librsvg and cairo share state that is not safe across threads.
    for (size_t i = 0; i < pictures.size(); ++i) {
        ok[i] = rasterise(pictures[i], rasters[i], why[i]);
        report("pictures drawn", i + 1, pictures.size());
    }
    std::vector<Raster*> order;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!ok[i]) { res.problems.push_back({.file = pictures[i].origin, .what = why[i]}); continue; }
        if (rasters[i].w > atlasSize || rasters[i].h > atlasSize) { res.problems.push_back({.file = pictures[i].origin, .what = "larger than an atlas"}); continue; }
        order.push_back(&rasters[i]);
    }
    // Each group on pages of its own, the groups in the order of their names.
    std::map<std::string, std::vector<Raster*>> groups;
    for (Raster* r : order) groups[r->group].push_back(r);

    fs::create_directories(fs::path(bundleFolder) / "art");
    std::vector<Page> pages;
    for (auto& [group, members] : groups) {
        std::stable_sort(members.begin(), members.end(), [](const Raster* a, const Raster* b) { return a->h > b->h; });
        const bool mipmapped = std::any_of(members.begin(), members.end(), [](const Raster* r) { return r->drawnSmaller; });
        const int levels = mipmapped ? 4 : 1;
        // A mipmapped page is cropped to the power of two that holds what it uses (so that it
        // keeps its levels in OpenGL ES 2.0), and never below the size of the smallest level.
        auto cropped = [&](int used) {
            if (!mipmapped) return used;
            int size = 1 << (levels - 1);
            while (size < used && size < atlasSize) size *= 2;
            return size;
        };
        const Shelves packed = smallestPacking(members, atlasSize, cropped);
        const size_t first = pages.size();
        for (const auto& [usedW, usedH] : packed.used) {
            const int w = cropped(usedW), h = cropped(usedH);
            pages.push_back({w, h, levels, std::vector<unsigned char>(size_t(w) * size_t(h) * 4, 0)});
        }
        for (const Placed& p : packed.placed) {
            Page& page = pages[first + size_t(p.page)];
            for (int row = 0; row < p.raster->h; ++row)
                std::copy_n(&p.raster->rgba[size_t(row) * p.raster->w * 4], size_t(p.raster->w) * 4,
                            &page.rgba[(size_t(p.y + row) * size_t(page.w) + size_t(p.x)) * 4]);
            res.bitmaps[p.raster->id] = {int(first) + p.page, p.x, p.y, p.raster->w, p.raster->h};
        }
    }

    for (size_t i = 0; i < pages.size(); ++i) {
        std::string rel = "art/atlas" + std::to_string(i) + ".png";
        const int pageW = pages[i].w, pageH = pages[i].h, levels = pages[i].levels;
        std::vector<unsigned char> level = std::move(pages[i].rgba);
        int w = pageW, h = pageH;
        for (int l = 0; l < levels; ++l) {
            // Level l of "art/atlas0.png" is "art/atlas0.l.png".
            std::string file = (fs::path(bundleFolder) / rel).string();
            if (l) file = file.substr(0, file.size() - 4) + "." + std::to_string(l) + ".png";
            if (!stbi_write_png(file.c_str(), w, h, 4, level.data(), w * 4)) res.problems.push_back({.what = "cannot write " + file});
            if (l + 1 == levels) break;
            // Next level: 2x2 box filter on premultiplied colour, so edges do not darken.
            const int halfW = w / 2, halfH = h / 2;
            std::vector<unsigned char> next(size_t(halfW) * halfH * 4);
            for (int yy = 0; yy < halfH; ++yy)
                for (int xx = 0; xx < halfW; ++xx) {
                    unsigned sum[4] = {0, 0, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        const unsigned char* px = &level[(size_t(2 * yy + k / 2) * w + 2 * xx + k % 2) * 4];
                        for (int c = 0; c < 3; ++c) sum[c] += px[c] * px[3];
                        sum[3] += px[3];
                    }
                    unsigned char* o = &next[(size_t(yy) * halfW + xx) * 4];
                    for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
                    o[3] = static_cast<unsigned char>((sum[3] + 2) / 4);
                }
            level.swap(next);
            w = halfW;
            h = halfH;
        }
        res.atlases.push_back({rel, pageW, pageH, levels});
        report("atlases packed", i + 1, pages.size());
    }
    return res;
}

}  // namespace coursec
