// Art: SVG pictures rasterised (librsvg + cairo) and packed into atlases with mipmap levels.
//
// Pictures come from two places: the SVG files under content/art (id = path below art with
// '/' turned into '_', without ".svg") and the pictures coursec draws itself from the course
// texts (speaker portraits, scene pictures). Every picture is rasterised at the size its SVG
// declares (times `scale`), packed on shelves into pages of at most 2048 x 2048, each cropped to
// the power-of-two size that holds what it uses, and written as PNG with smaller levels beside
// it (FILE.1.png, FILE.2.png, ...), or as one level cropped exactly when none of its pictures is
// drawn smaller than it is. Pictures shown together share a group, and a page holds one
// group only, so that a screen's pictures come from few small pages and the application uploads
// only those a screen draws from.
//
// Where it is: art.cpp (the pictures read and generated), art_portraits.cpp, art_scenes.cpp
// (with the props of content/art/scene-props.json, scene_props.h), art_atlas.cpp (rasterising,
// packing, the levels and the icons).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sources.h"

namespace coursec {

struct Picture {
    std::string id;      // [a-z0-9_]
    std::string svg;     // the SVG document
    std::string origin;  // file or "generated", for messages
    std::string group;   // pictures shown together: the folder below art, "scene_<n>", "portraits_l<n>"
    // Drawn smaller than its pixels somewhere. A group none of whose pictures is gets pages of
    // one level, cropped to what they hold (no power of two needed without smaller levels).
    bool drawnSmaller = true;
};

struct PackedBitmap {
    int atlas = 0, x = 0, y = 0, w = 0, h = 0;
};

struct AtlasOut {
    std::string file;    // relative to the bundle
    int width = 0, height = 0, levels = 1;
};

struct ArtResult {
    std::map<std::string, PackedBitmap> bitmaps;
    std::vector<AtlasOut> atlases;
    Problems problems;
};

std::vector<Picture> readArt(const std::string& artFolder, Problems& problems);

// Pictures drawn from the course: "portrait_<label>" for every speaker, "portrait_neutral",
// "portrait_nophoto", and "scene_<n>" for every lesson (its props drawn from the course's
// scene props; a prop that cannot be drawn is a problem).
std::vector<Picture> generatedArt(const Course& course, Problems& problems);
std::string portraitSvg(const Speaker& s, int lesson);
std::string sceneSvg(const Lesson& l, const SceneProps& props, Problems& problems);

// The application's icon in the sizes a desktop's icon theme asks for, as FOLDER/N.png; the
// window shows the largest.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
bool writeIcons(const std::string& svgFile, const std::string& folder, Problems& problems);

// `progress`, if given, hears (what, done, total) as pictures are drawn and atlases written.
ArtResult buildAtlases(const std::vector<Picture>& pictures, const std::string& bundleFolder, int atlasSize = 2048,
                       const std::function<void(const char*, size_t, size_t)>& progress = {});

}  // namespace coursec
