// Portraits drawn from the course texts: every speaker's from the words of their look, and the
// narrator's.
#include <cctype>
#include <sstream>

#include "art.h"
#include "art_draw.h"

namespace coursec {

namespace {

// Words of a speaker's look mapped to colours.
struct Named { const char* word; const char* colour; };
// Matching is by substring, so "blonde" and "blond" can hit at the same position; both carry one
// colour, so which of them wins makes no difference. The words are lower case because the look is
// lowered before the search.
const Named kHair[] = {{"white", "#eeeeee"}, {"grey", "#a7a9ac"}, {"red", "#c8552b"}, {"blonde", "#e8c468"},
                       {"blond", "#e8c468"}, {"fair", "#e3c77f"}, {"black", "#2b2628"}, {"dark", "#3b2e2a"},
                       {"brown", "#7a4b2a"}};
// "navy" needs its own entry beside "blue": in "navy blue coat" it stands first, and clothColour
// takes the earliest word.
const Named kCloth[] = {{"green", "#3f9a5b"}, {"yellow", "#f2c230"}, {"blue", "#3d6fb6"}, {"navy", "#27386b"},
                        {"red", "#c93c3c"}, {"orange", "#ee8a2d"}, {"purple", "#7b4fa6"}, {"pink", "#e77fb0"},
                        {"grey", "#8b8f97"}, {"cream", "#efe3c6"}, {"white", "#f4f4f4"}, {"black", "#2e2e33"},
                        {"denim", "#4d6f9c"}, {"brown", "#8a5a3b"}};
// portraitSvg picks from this table with a literal 6 and from kBack with a literal 8. Change those
// numbers together with the tables, or a shorter table is read past its end.
const char* kSkin[] = {"#f6d3b3", "#e8b48f", "#c98e66", "#a86f4c", "#f1c7a1", "#7d5238"};
const char* kBack[] = {"#dbeafe", "#fde68a", "#d1fae5", "#fce7f3", "#e0e7ff", "#ffedd5", "#ccfbf1", "#ede9fe"};

bool has(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

// The cast keeps bytes above 127, such as those of accented letters in UTF-8, from reaching
// tolower as negative values, which is undefined behaviour.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// 32-bit FNV-1a: xor the byte in, then multiply, with the overflow wrapping as unsigned arithmetic
// defines it. Unlike std::hash, it gives the same number with every standard library, so a drawing
// stays the same from build to build. Changing a constant or the order of the two steps reshuffles
// the skins, the backgrounds and the scenes.
unsigned hashOf(const std::string& s) {
    unsigned h = 2166136261u;
    for (unsigned char c : s) { h ^= c; h *= 16777619u; }
    return h;
}

namespace {

std::string hairColour(const std::string& look) {
    // The colour word standing before "hair" (or "beard") wins; else the first hair word found.
    size_t at = look.find("hair");
    if (at == std::string::npos) at = look.find("beard");
    // Cutting at "hair" keeps clothes named later out of the search. With neither "hair" nor
    // "beard" in the look, the whole text is searched and the last colour word in it wins.
    std::string before = at == std::string::npos ? look : look.substr(0, at);
    size_t best = std::string::npos;
    const char* colour = "#5a3d2b";
    for (const auto& n : kHair) {
        size_t p = before.rfind(n.word);
        // The word nearest the cut wins: in "red jacket, brown hair" red is found at 0 and brown
        // at 12, so the hair is brown. A look with no word of the table keeps the default colour.
        if (p != std::string::npos && (best == std::string::npos || p > best)) { best = p; colour = n.colour; }
    }
    return colour;
}

std::string clothColour(const std::string& look) {
    // The first colour word after the hair description names the clothes.
    size_t at = look.find("hair");
    // The 4 steps over "hair" itself. Without that word the whole look is searched.
    std::string after = at == std::string::npos ? look : look.substr(at + 4);
    size_t best = std::string::npos;
    const char* colour = "#5b7db1";
    for (const auto& n : kCloth) {
        size_t p = after.find(n.word);
        // npos is the largest size_t, so the first word found passes the test without a special
        // case. In "brown hair, navy blue coat" the rest is ", navy blue coat": navy at 2 beats
        // blue at 7.
        if (p != std::string::npos && p < best) { best = p; colour = n.colour; }
    }
    return colour;
}

}  // namespace

// SVG paints later elements over earlier ones, so the order of the statements is the order of the
// layers, from the background to the lines on the face. The words of the look merely choose shapes
// and table colours; no course text is copied into the markup, so none needs escaping.
std::string portraitSvg(const Speaker& s, int lesson) {
    const std::string look = lower(s.look);
    // The lesson number is part of the hash, so one name can get another skin and background in
    // another lesson, while the same pair gives the same picture again.
    const unsigned h = hashOf(s.name + std::to_string(lesson));
    const bool female = s.gender == "female";
    const bool child = s.age == "child", older = s.age == "older";
    const std::string hair = hairColour(look);
    const std::string cloth = clothColour(look);
    const std::string skin = kSkin[h % 6];
    // Dividing by 7 first loosens the background from the skin. Plain h % 8 would be odd or even
    // together with h % 6, and half of the pairs could never appear. For h = 100 the skin is 4 and
    // the background 14 % 8 = 6.
    const std::string back = kBack[(h / 7) % 8];
    // Both sizes put the chin at y 186 (124 + 62 and 116 + 70), so a child's smaller head still
    // meets the same neck and shoulders. Change faceR and cy as a pair.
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
    // The neck runs from y 170 to 198, over the clothes; the face drawn later hides its top 16
    // units.
    o << "<rect x='112' y='" << cy + faceR - 16 << "' width='32' height='28' fill='" << skin << "'/>";
    if (has(look, "tie")) o << "<path d='M122 186 L134 186 L138 230 L128 244 L118 230 Z' fill='#2f4fa0'/>";
    if (has(look, "bow tie")) o << "<path d='M110 190 L128 198 L146 190 L146 206 L128 198 L110 206 Z' fill='#111'/>";
    // The scarf has the colour of the clothes, so the translucent dark outline is what sets it
    // apart from them.
    if (has(look, "scarf")) o << "<rect x='92' y='180' width='72' height='18' rx='9' fill='" << cloth << "' stroke='#00000033' stroke-width='3'/>";
    if (has(look, "stethoscope")) o << "<path d='M104 186 Q128 236 152 186' stroke='#444' stroke-width='5' fill='none'/><circle cx='128' cy='214' r='7' fill='#888'/>";
    // Face.
    o << "<ellipse cx='128' cy='" << cy << "' rx='" << faceR * 0.86 << "' ry='" << faceR << "' fill='" << skin << "'/>";
    // Hair on top.
    const bool curly = has(look, "curly") || has(look, "messy");
    if (curly) {
        // The seven curls run from -0.8 to +0.82 of faceR, spaced 0.27 apart with a radius of
        // 0.26, so neighbours overlap and leave no gaps.
        for (int i = 0; i < 7; ++i)
            o << "<circle cx='" << 128 - faceR * 0.8 + i * faceR * 0.27 << "' cy='" << cy - faceR * 0.78 + (i % 2) * 8 << "' r='" << faceR * 0.26 << "' fill='" << hair << "'/>";
    } else {
        // One closed shape: over the crown from temple to temple, then back along the hairline. A
        // cubic curve goes three quarters of the way to its control points, so 1.3 faceR peaks
        // about level with the top of the face.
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
    // The lenses are unfilled and share the eyes' centres. The bridge joins their inner edges,
    // from 119.9 to 136.1 on an adult; a radius above 0.33 faceR would make the lenses overlap.
    if (has(look, "glasses"))
        o << "<g fill='none' stroke='#333' stroke-width='3.5'><circle cx='" << 128 - faceR * 0.33 << "' cy='" << ey << "' r='15'/><circle cx='" << 128 + faceR * 0.33 << "' cy='" << ey
          << "' r='15'/><path d='M" << 128 - faceR * 0.33 + 15 << " " << ey << " L" << 128 + faceR * 0.33 - 15 << " " << ey << "'/></g>";
    // The beard must come before the mouth, which lies within its band and would otherwise be
    // painted over.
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

// The narrator, who reads the story lines: a storyteller at a microphone with an open book.
std::string narratorSvg() {
    // The first piece is a raw string because its attributes use double quotes; the rest use
    // single quotes. The compiler joins the adjacent literals into one text, so a comma between
    // them would break it.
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

}  // namespace coursec
