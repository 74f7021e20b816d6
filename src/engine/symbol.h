// Symbols: the content definitions that clips are made from.
//
// A Library holds every symbol of a course bundle, the bitmaps, fonts and sounds they refer
// to, and the course-wide settings (frame rate, design area). It is filled by the bundle
// loader (or by tests, directly) and is read-only while the engine runs.
//
// Four kinds of symbol:
//  - clip: a timeline of frames with labels; placements put child clips and drawings on
//    spans of frames; streamed sounds lie on frames; `frameSets` name groups of frames that a
//    logic class attaches one action to (the cue frames of a narration track, say);
//  - button: a push button with up / over / down looks and a hit area;
//  - textfield: editable or read-only text;
//  - slider: a horizontal track with a draggable thumb and a value range.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "result.h"
#include "geometry.h"
#include "read_along.h"
#include "shortcut.h"

namespace engine {

class SoundSource;

struct ShapeDef {
    enum class Kind { Rect, RoundRect, Ellipse };
    Kind kind = Kind::Rect;
    Rect box;               // local geometry
    float radius = 0;       // corner radius of RoundRect
    Color fill{0, 0, 0, 0};
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
};

struct TextStyle {
    std::string font;       // font id in the library
    float size = 24;
    Color color{0, 0, 0, 255};
    enum class Align { Left, Centre, Right } align = Align::Left;
    float lineHeight = 1.25f;  // multiple of size
};

struct TextDef {
    std::string text;       // UTF-8; '\n' breaks lines; long lines wrap inside box.w
    Rect box;
    TextStyle style;
    ReadAlong readAlong;    // the narration whose words it lights
};

struct BitmapDef {
    std::string id;         // bitmap id in the library
    Rect box;               // where it is drawn, local units
};

// One thing a frame span draws or places.
struct Placement {
    enum class Kind { Child, Bitmap, Shape, Text };
    Kind kind = Kind::Shape;
    int depth = 0;          // drawing order within the clip; higher draws above
    int from = 1, to = 1;   // inclusive frame span
    // Child: instance name and symbol.
    std::string name;
    std::string symbol;
    const struct Symbol* symbolRef = nullptr;  // resolved by Library::link()
    // Drawings.
    BitmapDef bitmap;
    ShapeDef shape;
    TextDef text;
    // Pose over the span: keys[0] applies from `from`; between keys the pose is linear.
    struct Key {
        int frame = 1;
        Pose pose;
    };
    std::vector<Key> keys;  // never empty after loading
    bool hit = true;        // drawings only: does it take pointer input?
    // Drawings only: takes the pointer wherever it lies, however faded or tinted. A panel's
    // backdrop covers what lies beneath from the first frame it fades in on to the last it
    // fades out on, though it is still (or again) invisible there.
    bool cover = false;

    Pose poseAt(int frame) const;
    bool covers(int frame) const { return frame >= from && frame <= to; }
};

// Sound laid on a clip's frames: the sound's first sample sounds at `frame`.
struct SoundPlacement {
    std::string sound;
    int frame = 1;
    const struct SoundAsset* soundRef = nullptr;
};

struct ButtonDef {
    std::vector<Placement> up, over, down, hit;  // drawings only
};

struct TextFieldDef {
    Rect box;
    TextStyle style;
    std::string text;
    bool editable = false;
    Color background{0, 0, 0, 0};
    Color border{0, 0, 0, 0};
    // Shows the platform's word on the microphone (why it cannot record) instead of `text`.
    bool showsMicrophoneProblem = false;
};

struct SliderDef {
    float length = 200;     // track length in local units, from x = 0
    float min = 0, max = 1, value = 1;
    std::vector<Placement> track;  // drawings of the track
    std::vector<Placement> thumb;  // drawings of the thumb, centred on x = 0
    Rect thumbHit{-10, -10, 20, 20};
};

struct Symbol {
    enum class Kind { Clip, Button, TextField, Slider };
    std::string name;
    Kind kind = Kind::Clip;
    int frameCount = 1;
    std::map<std::string, int> labels;          // label -> frame
    std::vector<Placement> placements;          // sorted by depth, then by `from`
    std::vector<SoundPlacement> sounds;
    std::map<std::string, std::vector<int>> frameSets;
    ButtonDef button;
    TextFieldDef textField;
    SliderDef slider;

    // The label of exactly this frame, or empty.
    const std::string& labelOf(int frame) const;
    int frameOfLabel(const std::string& label) const;  // 0 when absent
    const std::vector<int>& frameSet(const std::string& name) const;

    std::map<int, std::string> labelByFrame;    // frame -> label; filled by link()

    // The frame-span index, filled by link(). The placements covering a frame change only at
    // the frames of `spanStarts` (sorted; the first is 1), and `spanPlacements[i]` lists, in
    // drawing order, the indices of the placements covering span i; a symbol whose lists would
    // hold far more entries than it has placements (many long spans overlapping) keeps none,
    // and its placements are scanned instead. `movingRuns` holds the runs of frames
    // [first, last] on which some placement's pose differs from the frame before;
    // `wrapLooksAlike` tells whether frame 1 looks like the last frame.
    std::vector<int> spanStarts;
    std::vector<std::vector<uint32_t>> spanPlacements;
    bool spansListed = false;
    std::vector<std::pair<int, int>> movingRuns;
    bool wrapLooksAlike = false;
    bool stillTimeline = true;  // one span and nothing moving: every frame looks alike
    size_t spanOf(int frame) const;
    // Calls fn(index) for each placement covering `frame`, in drawing order.
    template <class Fn>
    void forEachPlacementAt(int frame, Fn&& fn) const {
        if (spansListed) {
            for (uint32_t i : spanPlacements[spanOf(frame)]) fn(i);
            return;
        }
        for (uint32_t i = 0; i < placements.size(); ++i)
            if (placements[i].covers(frame)) fn(i);
    }
    // The same from the topmost placement down, until fn returns false.
    template <class Fn>
    void forEachPlacementAtTopFirst(int frame, Fn&& fn) const {
        if (spansListed) {
            const std::vector<uint32_t>& list = spanPlacements[spanOf(frame)];
            for (auto i = list.rbegin(); i != list.rend(); ++i)
                if (!fn(*i)) return;
            return;
        }
        for (size_t i = placements.size(); i-- > 0;)
            if (placements[i].covers(frame) && !fn(uint32_t(i))) return;
    }
    // Whether moving the playhead from one frame to the other leaves the symbol's own drawings
    // and the poses of its children as they were (the children made or discarded included).
    bool looksAlike(int from, int to) const;
};

// How deeply clips may nest: a symbol placing one that places another ... at most this many
// levels, counting itself. Creating and drawing clips walks this depth recursively.
constexpr int kMaxNesting = 200;

struct BitmapAsset {
    std::string id;
    int atlas = 0;
    int x = 0, y = 0, w = 0, h = 0;             // pixels in the atlas
};

// Pixels of one image, 8-bit RGBA, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// An atlas's pixels, decoded when asked for: every mipmap level from the full size down,
// to 1 x 1 where the size allows mipmaps. The loader provides it; a renderer uploads what it
// is handed and can let the pixels go.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual Result<std::vector<Image>> decode() const = 0;
    // False while the image's files are still on their way: a frame drawing from it waits.
    virtual bool ready() const { return true; }
};

struct AtlasAsset {
    std::string file;                           // path inside the bundle, a .png
    int width = 0, height = 0;
    int levels = 1;                             // mipmap levels stored (file, file.1, ...)
    std::shared_ptr<const ImageSource> pixels;  // set by the loader
    // The file of a mipmap level: NAME.png's level 2 is NAME.2.png.
    std::string levelFile(int level) const;
};

struct FontAsset {
    std::string id;
    std::string file;
    std::shared_ptr<const std::vector<unsigned char>> bytes;  // the font file, read by the loader
    // The font as the loader opened it to check it (the decoder's face, which the renderer
    // draws with rather than open the font again); empty for a library made without a loader.
    std::shared_ptr<const void> opened;
};

struct SoundAsset {
    std::string id;
    std::string file;
    std::shared_ptr<SoundSource> source;        // read and decoded while it sounds, by the loader's source type
    std::shared_ptr<const WordTimings> words;   // when each word sounds; null when unknown
};

struct Library {
    int frameRate = 24;
    int width = 1280, height = 720;
    std::string rootSymbol;
    std::string title;                          // the course's name (the window's title)
    Image icon;                                 // the application's icon; empty when there is none
    std::string folder;                         // where the bundle's files lie
    std::string wordsToCome;                    // the sounds' word timings, still on their way (bundle::loadWords)
    std::map<std::string, Symbol> symbols;
    std::map<std::string, BitmapAsset> bitmaps;
    std::vector<AtlasAsset> atlases;
    std::map<std::string, FontAsset> fonts;
    std::map<std::string, SoundAsset> sounds;
    std::vector<Shortcut> shortcuts;            // keys that click controls

    const Symbol* symbol(const std::string& name) const;
    // Resolves names between symbols, sorts placements and fills the frame-label index.
    // Returns the first problem found, naming the symbol at fault.
    Status link();
};

}  // namespace engine
