// Reads manifest.json into an engine::Library, checking every field on the way.
//
// Inside the reader a problem is thrown as a LoadError holding the manifest's name, the symbol
// and the field, so that a check deep in a placement stops the whole read; load() catches it
// and returns it as its one problem. Nothing of a broken bundle reaches the engine.
#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "atlas.h"
#include "audio.h"
#include "bundle.h"
#include "decoders/limits.h"
#include "decoders/bytes.h"
#include "engine/content_needs.h"
#include "fonts.h"
#include "image.h"
#include "json_document.h"

namespace bundle {

namespace fs = std::filesystem;
using Json = JsonValue;

namespace {

// No clip needs more: a day of frames at 24 a second is 2073600. A clip's memory grows with
// its labels and placements, not with its frame count.
constexpr int kMaxFrames = 4'000'000;

// Not derived from std::exception, so the handlers for std::exception in load() and loadWords() do
// not catch it: both need their own catch clause for it.
struct LoadError {
    engine::Problem problem;
};

// A field's name as messages give it ("placements[2].pose.x"): a chain of parts on the
// reader's stack, spelled out only when a problem names it, since nearly every value is fine.
class Field {
public:
    Field() = default;  // the top of the file
    // Keeps the parent's address and a view of the name, copying neither, so both must outlive
    // this part. Callers keep parents as locals, or build one as a temporary inside the call that
    // uses it, which lives until that call returns.
    Field(const Field& parent, std::string_view member) : parent_(&parent), member_(member) {}
    Field(const Field& parent, size_t index) : parent_(&parent), index_(index), isIndex_(true) {}

    // Recurses up to the top and spells the name on the way back. For "placements[2].pose.x" the
    // parts add up as "", "placements", "placements[2]", "placements[2].pose", then the whole.
    std::string name() const {
        if (!parent_) return "";
        std::string out = parent_->name();
        if (isIndex_) return out + "[" + std::to_string(index_) + "]";
        // The top spells as "", so a member directly below it gets no leading dot.
        if (!out.empty()) out += '.';
        return out.append(member_);
    }

private:
    // Null only at the top, which ends the recursion in name().
    const Field* parent_ = nullptr;
    std::string_view member_;
    size_t index_ = 0;
    // Needed beside `index_`, since 0 is both the first item's index and the value a named member
    // leaves there.
    bool isIndex_ = false;
};

// Where the reader is: used to name the place of a problem.
struct Where {
    std::string file;
    std::string symbol;

    // The functions below rely on this never returning: after a failed check they go straight on
    // to use the pointer or value they have just tested.
    [[noreturn]] void fail(std::string field, const std::string& what) const {
        throw LoadError{{file, symbol, std::move(field), what}};
    }
    [[noreturn]] void fail(const Field& field, const std::string& what) const { fail(field.name(), what); }
    // Names a member of `field` without the caller building a Field for it; the temporary lives
    // until the message has been spelled out.
    [[noreturn]] void fail(const Field& field, std::string_view member, const std::string& what) const {
        fail(Field(field, member), what);
    }
};

// What a value is, for messages that must not repeat the value itself (it may be huge).
std::string kindOf(const Json& v) {
    switch (v.kind()) {
        case Json::Kind::Object: return "an object";
        case Json::Kind::List: return "a list";
        case Json::Kind::String: return "a string";
        case Json::Kind::Boolean: return "true or false";
        case Json::Kind::Null: return "null";
        case Json::Kind::Integer: return "a whole number";
        case Json::Kind::Fraction: return "a fraction";
    }
    // Reached only by a kind outside the enumerators above.
    return "a value";
}

// Null means that the key is absent. A member written as null is present and has kind Null, so the
// readers below refuse it for its type and do not use their fallback.
const Json* member(const Json& obj, const char* key) { return obj.find(key); }

// The fallback stands for a missing key only; a value of the wrong type stops the read. Whole
// numbers and fractions are both taken.
double number(const Where& w, const Json& obj, const char* key, double fallback, const Field& field) {
    const Json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->isNumber()) w.fail(field, key, "must be a number");
    return v->number();
}

// Goes by how the number is written: 3 passes, but 3.0 and 3e0 are fractions to the parser and are
// refused.
int integer(const Where& w, const Json& obj, const char* key, int fallback, const Field& field) {
    const Json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->isInteger()) w.fail(field, key, "must be a whole number");
    auto n = v->integer();
    // Checked while still 64 bits wide, since the cast below would change a larger value:
    // 2147483648, one above the largest int, stops here.
    if (n < INT32_MIN || n > INT32_MAX) w.fail(field, key, "is out of range");
    return int(n);
}

// A string looked at, not kept: a view of the document (or of `fallback`).
std::string_view word(const Where& w, const Json& obj, const char* key, std::string_view fallback, const Field& field) {
    // The view returned ends with the document, so results are compared or parsed on the spot;
    // what the library keeps goes through text().
    const Json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->isString()) w.fail(field, key, "must be a string");
    return v->string();
}

// The copy outlives the document, which read() and readWordsFile() hold only as a local.
std::string text(const Where& w, const Json& obj, const char* key, std::string_view fallback, const Field& field) {
    return std::string(word(w, obj, key, fallback, field));
}

// Refuses only a missing key. An empty string passes, and a value that is no string fails in
// text() as usual.
std::string requiredText(const Where& w, const Json& obj, const char* key, const Field& field) {
    if (!member(obj, key)) w.fail(field, key, "is missing");
    return text(w, obj, key, "", field);
}

// Returns its argument, so the check can wrap the value where it is used; callers that need only
// the check drop the result. array() works the same way.
const Json& object(const Where& w, const Json& v, const Field& field) {
    if (!v.isObject()) w.fail(field, "must be an object");
    return v;
}

const Json& array(const Where& w, const Json& v, const Field& field) {
    if (!v.isList()) w.fail(field, "must be a list");
    return v;
}

// A missing key and an empty string both give the fallback. "#ff8000" reads as 255, 128, 0 with
// alpha 255; "#ff800080" has the same colour with alpha 128.
engine::Color color(const Where& w, const Json& obj, const char* key, engine::Color fallback, const Field& field) {
    const std::string_view s = word(w, obj, key, "", field);
    if (s.empty()) return fallback;
    // Reads the two digits at `i` and `i + 1`, the first worth sixteen times the second: "80" is 8
    // * 16 + 0 = 128. It has no bounds check of its own and relies on the length test below having
    // run first.
    auto hex = [&](size_t i) {
        auto digit = [&](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            w.fail(field, key, "'" + std::string(s) + "' is not a colour like #rrggbb or #rrggbbaa");
        };
        return uint8_t(digit(s[i]) * 16 + digit(s[i + 1]));
    };
    // Only 7 or 9 characters pass, so the pairs at 1, 3 and 5, and at 7 in the longer form, lie
    // wholly inside the string.
    if (s[0] != '#' || (s.size() != 7 && s.size() != 9))
        w.fail(field, key, "'" + std::string(s) + "' is not a colour like #rrggbb or #rrggbbaa");
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : uint8_t(255)};
}

// Does not check that `obj` is an object; the callers do that first. Each number falls back on its
// own, so a box may state only some of its four.
engine::Rect rect(const Where& w, const Json& obj, const Field& field, engine::Rect fallback = {}) {
    return {float(number(w, obj, "x", fallback.x, field)), float(number(w, obj, "y", fallback.y, field)),
            float(number(w, obj, "w", fallback.w, field)), float(number(w, obj, "h", fallback.h, field))};
}

// Fields left out come from `base`, so a key's pose need state only what differs from its
// placement's pose. Unlike rect(), it checks for itself that the value is an object.
engine::Pose pose(const Where& w, const Json& obj, engine::Pose base, const Field& field) {
    const auto& o = object(w, obj, field);
    auto f = [&](const char* k, float v) { return float(number(w, o, k, v, field)); };
    return {f("x", base.x), f("y", base.y), f("sx", base.sx), f("sy", base.sy), f("rotation", base.rotation),
            f("alpha", base.alpha)};
}

// Fields left out keep the defaults of engine::TextStyle, except `align`, which falls back to left
// here. Whether the font exists is not asked here, as that takes the library: callers follow up
// with checkFont().
engine::TextStyle textStyle(const Where& w, const Json& obj, const Field& field) {
    engine::TextStyle s;
    s.font = text(w, obj, "font", "", field);
    s.size = float(number(w, obj, "size", s.size, field));
    s.color = color(w, obj, "color", s.color, field);
    s.lineHeight = float(number(w, obj, "lineHeight", s.lineHeight, field));
    const std::string_view align = word(w, obj, "align", "left", field);
    if (align == "left") s.align = engine::TextStyle::Align::Left;
    else if (align == "centre" || align == "center") s.align = engine::TextStyle::Align::Centre;
    else if (align == "right") s.align = engine::TextStyle::Align::Right;
    else w.fail(field, "align", "must be left, centre or right, not '" + std::string(align) + "'");
    // Tests the value that resulted, so a size of 0 or below is refused wherever it came from.
    if (s.size <= 0) w.fail(field, "size", "must be positive");
    return s;
}

// A JSON file of the bundle as a document. The reader and its messages walk values
// recursively: nesting deeper than the limit is refused as the text is read. A key given twice
// in one object would be read by most readers as whichever came last; the bundle says one
// thing or is refused, named as the reader names fields: inside a symbol, by the symbol and
// the field in it.
JsonDocument parseJson(const Where& w, std::string_view chars) {
    try {
        // The document holds views of `chars`, so the caller must keep the text alive for as long
        // as it uses what is returned.
        return JsonDocument::parse(chars, limits::kManifestDepth);
    } catch (const JsonFault& fault) {
        // Neither this fault nor the next belongs to one field, so the field is left empty and the
        // place goes into the message, as a byte or as line and column.
        if (fault.kind == JsonFault::Kind::TooDeep)
            w.fail("", "values nest more than " + std::to_string(limits::kManifestDepth) + " deep (at byte " +
                           std::to_string(fault.at) + ")");
        if (fault.kind == JsonFault::Kind::NotJson) w.fail("", "not valid JSON: " + fault.where + ": " + fault.what);
        // The two kinds above have thrown, so only a key given twice gets here. The path is copied
        // because its front may be cut off below, and the fault is caught as const.
        std::vector<std::string> path = fault.path;
        Where at = w;
        // The path symbols, door, placements, [2], pose becomes symbol "door" and field
        // "placements[2].pose". A symbol itself given twice has a path of just two names; cutting
        // both would leave no field, so it stays "symbols.door".
        if (path.size() > 2 && path[0] == "symbols") {
            at.symbol = path[1];
            path.erase(path.begin(), path.begin() + 2);
        }
        std::string field;
        // Joins with the same rule as Field::name(): no dot at the start or before an "[i]" part.
        for (const std::string& part : path) field += (field.empty() || part.starts_with('[') ? "" : ".") + part;
        at.fail(field, "is given twice");
    }
}

class ManifestReader {
public:
    // Only a reference to the library is kept: the caller owns it, and it must outlive this
    // reader.
    ManifestReader(engine::Library& lib, std::shared_ptr<const AssetReader> reader, std::string file,
                   LoadOptions options = {})
        : lib_(lib), reader_(std::move(reader)), options_(options) {
        where_.file = std::move(file);
    }

    // The word timings of a library loaded while its words file was on its way.
    void readWords(const std::string& name) { readWordsFile(name); }

    // The order of the parts matters, because names are looked up in what the library already
    // holds: atlases come before the bitmaps that index them, sounds before the word timings, and
    // bitmaps, fonts and sounds before the symbols that place them. A new part belongs after
    // whatever it refers to.
    void read(std::string_view manifest) {
        const JsonDocument doc = parseJson(where_, manifest);
        const Json& top = object(where_, doc.root(), kTop);
        // A missing format reads as 0 and so fails the same test.
        if (integer(where_, top, "format", 0, kTop) != 1) where_.fail("format", "must be 1");
        // Asked first so that an absent key is reported as missing; otherwise the fallback of 0
        // below would be reported as out of range.
        for (const char* key : {"frameRate", "width", "height"})
            if (!member(top, key)) where_.fail(key, "is missing");
        lib_.frameRate = integer(where_, top, "frameRate", 0, kTop);
        lib_.width = integer(where_, top, "width", 0, kTop);
        lib_.height = integer(where_, top, "height", 0, kTop);
        if (lib_.frameRate <= 0 || lib_.frameRate > 240) where_.fail("frameRate", "must lie between 1 and 240");
        if (lib_.width <= 0 || lib_.height <= 0) where_.fail("width", "width and height must be positive");
        lib_.rootSymbol = requiredText(where_, top, "root", kTop);
        lib_.title = text(where_, top, "title", "", kTop);
        // An empty name counts as no icon.
        if (std::string icon = text(where_, top, "icon", "", kTop); !icon.empty()) readIcon(icon);
        if (auto* a = member(top, "atlases")) readAtlases(*a);
        if (auto* b = member(top, "bitmaps")) readBitmaps(*b);
        if (auto* f = member(top, "fonts")) readFonts(*f);
        if (auto* s = member(top, "sounds")) readSounds(*s);
        if (auto* w = member(top, "words")) {
            if (!w->isString()) where_.fail("words", "must be a file name");
            // Only the read-along needs them: a file still on its way is read once it came.
            const std::string words(w->string());
            // Leaves the name in the library for loadWords(), which reads the file later.
            // Everything else in the manifest is still read now.
            if (reader_->pending(words)) lib_.wordsToCome = words;
            else readWordsFile(words);
        }
        if (auto* k = member(top, "shortcuts")) readShortcuts(*k);
        const Json* symbols = member(top, "symbols");
        if (!symbols) where_.fail("symbols", "is missing");
        // Taken in name order, not the text's, so when several symbols are broken the one whose
        // name sorts first is reported, wherever it stands in the manifest.
        for (const Json* def : object(where_, *symbols, Field(kTop, "symbols")).membersByName())
            readSymbol(std::string(def->key()), *def);
        // Can only be asked once every symbol has been read.
        if (!lib_.symbols.count(lib_.rootSymbol))
            where_.fail("root", "names symbol '" + lib_.rootSymbol + "', which is not defined");
    }

private:
    // Fields keep their parent's address; being static, this one outlives every chain that starts
    // from it.
    static inline const Field kTop{};

    // Every file the manifest names is read through the reader, which keeps names inside the bundle.
    Bytes bundleFile(const std::string& name, const Field& field) {
        // The asset reader returns its problem as a value; here it becomes a LoadError under the
        // field that named the file.
        auto bytes = reader_->read(name);
        if (!bytes) where_.fail(field, bytes.problem().what);
        return std::move(bytes.value());
    }
    Bytes bundleFile(const std::string& name, const char* field) { return bundleFile(name, Field(kTop, field)); }
    // A PNG's signature and header, which state its size: the first 33 bytes of its file.
    Bytes pngHead(const std::string& name, const Field& field) {
        // Asks for 33 bytes from the start and none from the end: 8 of signature, then the header
        // chunk's 4 of length, 4 of type, 13 of data and 4 of checksum. The image data is not
        // asked for.
        auto ends = reader_->readEnds(name, 33, 0);
        if (!ends) where_.fail(field, ends.problem().what);
        return std::move(ends.value().head);
    }

    void readIcon(const std::string& name) {
        // A caller that wants no icon still has the file's header checked, so a manifest naming
        // something that is no PNG fails either way; `lib_.icon` is then left as it was.
        if (!options_.icon) {
            if (auto size = pngSize(pngHead(name, Field(kTop, "icon"))); !size) where_.fail("icon", size.problem().what);
            return;
        }
        auto image = decodePng(bundleFile(name, "icon"));
        if (!image) where_.fail("icon", image.problem().what);
        lib_.icon = std::move(image.value());
    }

    // Stored mipmap levels are read when the atlas is decoded (atlas.h), which checks their sizes.
    void requireFile(const std::string& name, const Field& field) {
        // The file is not read here, so the name is checked outright, and before the bundle is
        // asked whether it has such a file.
        if (std::string why = nameLeavesBundle(name); !why.empty()) where_.fail(field, why);
        if (!reader_->has(name)) where_.fail(field, "names file '" + name + "', which does not exist");
    }

    // Atlases keep the list's order, because a bitmap names its atlas by position in it, counted
    // from 0.
    void readAtlases(const Json& list) {
        const Field atlases(kTop, "atlases");
        size_t i = 0;
        for (const Json& a : array(where_, list, atlases)) {
            const Field field(atlases, i++);
            object(where_, a, field);
            engine::AtlasAsset atlas;
            atlas.file = requiredText(where_, a, "file", field);
            atlas.width = integer(where_, a, "width", 0, field);
            atlas.height = integer(where_, a, "height", 0, field);
            // Counts the full-size image too, so the default of 1 means no smaller levels are
            // stored.
            atlas.levels = integer(where_, a, "levels", 1, field);
            if (atlas.levels < 1 || atlas.levels > 16) where_.fail(field, "levels", "must lie between 1 and 16");
            // A file still on its way is checked when it is decoded, which checks every level's size.
            if (!reader_->pending(atlas.file)) checkImageSize(pngHead(atlas.file, Field(field, "file")), atlas, field);
            // Starts at 1 because `atlas.file` itself has been dealt with above. With `levels` 3
            // it asks for the files of levels 1 and 2; with 1 it asks for none.
            for (int level = 1; level < atlas.levels; ++level) requireFile(atlas.levelFile(level), Field(field, "levels"));
            // Comes after the checks, when the file, size and level count that it is handed are
            // all filled in.
            atlas.pixels = atlasPixels(reader_, atlas);
            lib_.atlases.push_back(atlas);
        }
    }

    // Bitmaps are cut from an atlas by its stated size, so the header must be the image's own.
    void checkImageSize(const Bytes& head, const engine::AtlasAsset& atlas, const Field& field) {
        auto size = pngSize(head);
        if (!size) where_.fail(field, "file", "'" + atlas.file + "' " + size.problem().what);
        const int w = size.value().width, h = size.value().height;
        // The problem is put under "width" even when only the height differs; the message gives
        // both sizes in full.
        if (w != atlas.width || h != atlas.height)
            where_.fail(field, "width", "says " + sizeText(atlas.width, atlas.height) + ", but the image is " +
                                            sizeText(w, h));
    }

    // Needs the atlases read already. Bitmaps are stored under their name, which is how
    // readPlacement() finds them.
    void readBitmaps(const Json& map) {
        const Field bitmaps(kTop, "bitmaps");
        for (const Json* b : object(where_, map, bitmaps).membersByName()) {
            const Field field(bitmaps, b->key());
            object(where_, *b, field);
            engine::BitmapAsset bm;
            bm.id = b->key();
            // Left out, it means the first atlas.
            bm.atlas = integer(where_, *b, "atlas", 0, field);
            bm.x = integer(where_, *b, "x", 0, field);
            bm.y = integer(where_, *b, "y", 0, field);
            bm.w = integer(where_, *b, "w", 0, field);
            bm.h = integer(where_, *b, "h", 0, field);
            // With two atlases, 0 and 1 pass. With none even the default of 0 is refused, so a
            // bitmap cannot be defined without an atlas.
            if (bm.atlas < 0 || bm.atlas >= int(lib_.atlases.size()))
                where_.fail(field, "atlas", "names atlas " + std::to_string(bm.atlas) + ", which does not exist");
            // A missing w or h reads as 0 and is caught here.
            if (bm.w <= 0 || bm.h <= 0) where_.fail(field, "w", "the size must be positive");
            lib_.bitmaps[bm.id] = bm;
        }
    }

    void readFonts(const Json& map) {
        const Field fonts(kTop, "fonts");
        for (const Json* f : object(where_, map, fonts).membersByName()) {
            const Field field(fonts, f->key());
            object(where_, *f, field);
            engine::FontAsset font{std::string(f->key()), requiredText(where_, *f, "file", field)};
            // Held by a shared pointer, so the asset and openFont() are handed the same bytes
            // without a second copy being made for the call.
            font.bytes = std::make_shared<const Bytes>(bundleFile(font.file, Field(field, "file")));
            // Opened during the load, so that a file that is no usable font stops it here, under
            // the field naming the file.
            auto opened = openFont(font.bytes);
            if (!opened) where_.fail(field, "file", opened.problem().what);
            font.opened = std::move(opened.value());
            lib_.fonts[font.id] = font;
        }
    }

    // The keyboard shortcut table: one object a row, in the table's order.
    void readShortcuts(const Json& list) {
        if (!list.isList()) where_.fail("shortcuts", "must be an array");
        const Field shortcuts(kTop, "shortcuts");
        size_t i = 0;
        for (const Json& item : list) {
            const Field field(shortcuts, i++);
            const Json& row = object(where_, item, field);
            engine::Shortcut s;
            s.key = requiredText(where_, row, "key", field);
            // Refused here, so that a row with a key the engine does not know stops the load.
            if (!engine::isShortcutKey(s.key)) where_.fail(field, "key", "'" + s.key + "' is no key a shortcut can name");
            s.control = requiredText(where_, row, "control", field);
            s.inField = text(where_, row, "inField", "", field);
            // Optional: left out, the row's list of clips stays empty. Every item must be a
            // string, and one that is not is reported under the list as a whole.
            if (auto* playing = member(row, "whilePlaying")) {
                if (!playing->isList()) where_.fail(field, "whilePlaying", "must be an array of clip paths");
                for (const Json& p : *playing) {
                    if (!p.isString()) where_.fail(field, "whilePlaying", "must be an array of clip paths");
                    s.whilePlaying.emplace_back(p.string());
                }
            }
            lib_.shortcuts.push_back(std::move(s));
        }
    }

    void readSounds(const Json& map) {
        const Field sounds(kTop, "sounds");
        for (const Json* s : object(where_, map, sounds).membersByName()) {
            const Field field(sounds, s->key());
            object(where_, *s, field);
            engine::SoundAsset sound;
            sound.id = s->key();
            sound.file = requiredText(where_, *s, "file", field);
            // States the sound's length and channels ahead of opening it. Both left out read as 0,
            // which here means "not stated"; writing 0 says the same.
            const SoundShape stated{integer(where_, *s, "frames", 0, field), int(integer(where_, *s, "channels", 0, field))};
            // Lets 0 through as "not stated", though the message speaks only of values that can be
            // given.
            if (stated.frames < 0 || stated.frames > limits::kSoundFrames) where_.fail(field, "frames", "must lie between 1 and an hour's frames");
            if (stated.channels < 0 || stated.channels > 2) where_.fail(field, "channels", "must be 1 or 2");
            // One without the other is refused: 0 frames with 0 channels passes, as does 44100
            // with 2, but 44100 with 0 or 0 with 2 does not.
            if ((stated.frames > 0) != (stated.channels > 0)) where_.fail(field, "frames", "frames and channels come together");
            auto source = openSound(reader_, sound.file, stated);
            if (!source) where_.fail(field, "file", source.problem().what);
            sound.source = std::move(source.value());
            // std::move is only a cast, so `sound.id` is still whole when it is used as the key;
            // the contents move in the assignment itself.
            lib_.sounds[sound.id] = std::move(sound);
        }
    }

    // The word timings of the sounds: read with the manifest's rules, problems naming this file.
    void readWordsFile(const std::string& name) {
        // Read before `where_` changes, so a words file that cannot be read is reported as a
        // problem of the manifest's "words" field.
        const Bytes bytes = bundleFile(name, "words");
        Where manifest = where_;
        // From here on problems name the words file, with no symbol. That is why the helpers below
        // can use `where_` and `kTop` just as they do for the manifest.
        where_ = {reader_->where(name), ""};
        // Refused before parsing, so no document is built from an oversized file. The shift by 20
        // turns bytes into whole megabytes for the message.
        if (bytes.size() > limits::kWordsFileBytes)
            where_.fail("", "is larger than " + std::to_string(limits::kWordsFileBytes >> 20) + " MB");
        const JsonDocument doc = parseJson(where_, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        const Json& top = object(where_, doc.root(), kTop);
        if (integer(where_, top, "format", 0, kTop) != 1) where_.fail("format", "must be 1");
        const Json* clips = member(top, "clips");
        if (!clips) where_.fail("clips", "is missing");
        const Field clipsField(kTop, "clips");
        for (const Json* list : object(where_, *clips, clipsField).membersByName()) {
            const Field field(clipsField, list->key());
            // The keys of "clips" are sound ids, so the sounds must be in the library already.
            // read() sees to that by its order, and loadWords() works on a library that has been
            // loaded.
            auto it = lib_.sounds.find(std::string(list->key()));
            if (it == lib_.sounds.end()) where_.fail(field, "times sound '" + std::string(list->key()) + "', which is not defined");
            it->second.words = std::make_shared<const engine::WordTimings>(readTimings(*list, field));
        }
        // read() goes on with shortcuts and symbols after this, whose problems must name the
        // manifest again. A throw skips this line, which does not matter: it ends the read as
        // well.
        where_ = manifest;
    }

    engine::WordTimings readTimings(const Json& list, const Field& field) {
        engine::WordTimings t;
        // array() makes sure of a list before its size is trusted, and the count is tested before
        // any sentence is copied.
        if (array(where_, list, field).size() > limits::kTimedSentences)
            where_.fail(field, "holds more than " + std::to_string(limits::kTimedSentences) + " sentences");
        // Dividing first gives whole seconds and drops any part of one. At 44100 frames a second,
        // 158760000 frames would give 3600 seconds, so 3600000 ms.
        constexpr int kLongest = int(limits::kSoundFrames / 44100 * 1000);
        // A missing time reads as 0, which passes; the comparisons further down decide whether 0
        // makes sense there.
        auto ms = [&](const Json& o, const char* key, const Field& f) {
            const int v = integer(where_, o, key, 0, f);
            if (v < 0 || v > kLongest) where_.fail(f, key, "must lie between 0 and " + std::to_string(kLongest) + " ms");
            return v;
        };
        size_t s = 0;
        for (const Json& item : list) {
            const Field f(field, s++);
            const Json& o = object(where_, item, f);
            engine::TimedSentence sentence;
            sentence.text = requiredText(where_, o, "text", f);
            if (sentence.text.size() > limits::kSentenceBytes)
                where_.fail(f, "text", "is longer than " + std::to_string(limits::kSentenceBytes) + " bytes");
            sentence.start = ms(o, "start", f);
            sentence.end = ms(o, "end", f);
            sentence.turnEnd = ms(o, "turnEnd", f);
            // Equal times pass, so a sentence may have no length.
            if (sentence.end < sentence.start) where_.fail(f, "end", "comes before its start");
            // A `turnEnd` of 0 or left out means none is stated, and is not compared. With `end`
            // 2500, a turnEnd of 0, 2500 or 3000 passes and 2400 is refused.
            if (sentence.turnEnd && sentence.turnEnd < sentence.end) where_.fail(f, "turnEnd", "comes before the sentence ends");
            const Json* words = member(o, "words");
            if (!words) where_.fail(f, "words", "is missing");
            const Field wordsField(f, "words");
            if (array(where_, *words, wordsField).size() > limits::kSentenceWords)
                where_.fail(wordsField, "holds more than " + std::to_string(limits::kSentenceWords) + " words");
            size_t w = 0;
            for (const Json& row : *words) {
                const Field wf(wordsField, w++);
                // Tests the count and the kinds together, because the lines below step through
                // four values without looking again.
                if (!row.isList() || row.size() != 4 || !std::all_of(row.begin(), row.end(), [](const Json& v) { return v.isInteger(); }))
                    where_.fail(wf, "must be four whole numbers: first byte, end byte, start and end in ms");
                auto it = row.begin();
                // One declaration on purpose: its parts are initialised from left to right, so
                // each step of the iterator reaches the next of the four numbers.
                const long long from = it->integer(), to = (++it)->integer(), start = (++it)->integer(), end = (++it)->integer();
                // The span holds `from` but not `to`, counted in bytes of the UTF-8 text, not in
                // letters. In "Hello you", 9 bytes long, 0 to 5 is "Hello" and 6 to 9 is "you"; 6
                // to 10 runs past the end, and 6 to 6 is empty and refused too.
                if (from < 0 || to <= from || to > (long long)sentence.text.size())
                    where_.fail(wf, "its bytes must be a span of the sentence's " + std::to_string(sentence.text.size()));
                if (start < 0 || end < start || end > kLongest) where_.fail(wf, "its times must run forwards within an hour");
                // The casts to 32 bits come after the checks that bound all four values by the
                // sentence's length or by `kLongest`.
                sentence.words.push_back({uint32_t(from), uint32_t(to), int32_t(start), int32_t(end)});
            }
            t.sentences.push_back(std::move(sentence));
        }
        return t;
    }

    // Straight into the library: a name is given once (a key given twice is refused), and a
    // library read in part is never used.
    void readSymbol(const std::string& name, const Json& def) {
        // While this is set, problems carry the symbol's name, so fields inside a definition are
        // named from `kTop` and not from "symbols".
        where_.symbol = name;
        object(where_, def, kTop);
        // The entry is made first and filled in place, so it stands in the library even when a
        // later check throws.
        engine::Symbol& s = lib_.symbols[name];
        s.name = name;
        const std::string_view kind = word(where_, def, "kind", "clip", kTop);
        if (kind == "clip") readClip(s, def);
        else if (kind == "button") readButton(s, def);
        else if (kind == "textfield") readTextField(s, def);
        else if (kind == "slider") readSlider(s, def);
        else where_.fail("kind", "must be clip, button, textfield or slider, not '" + std::string(kind) + "'");
        // Cleared so that the check of "root" that follows in read() is not reported as belonging
        // to the last symbol read.
        where_.symbol.clear();
    }

    void readClip(engine::Symbol& s, const Json& def) {
        s.kind = engine::Symbol::Kind::Clip;
        s.frameCount = integer(where_, def, "frames", 1, kTop);
        // Settled before anything else, since labels, frame sets, sounds and placements are all
        // measured against the frame count.
        if (s.frameCount < 1 || s.frameCount > kMaxFrames)
            where_.fail("frames", "must lie between 1 and " + std::to_string(kMaxFrames));
        if (auto* labels = member(def, "labels")) {
            const Field labelsField(kTop, "labels");
            // The labels turned round, from frame to name, kept only to refuse two labels on one
            // frame. With "intro" and "start" both on frame 1, "intro" is read first by name
            // order, and the problem lands on "labels.start", saying which label holds the frame.
            std::map<int, std::string> byFrame;
            for (const Json* frame : object(where_, *labels, labelsField).membersByName()) {
                const std::string label(frame->key());
                const Field field(labelsField, frame->key());
                // Reported under "labels" because an empty name would leave the field ending in a
                // bare dot.
                if (label.empty()) where_.fail("labels", "a label must not be empty");
                if (!frame->isInteger()) where_.fail(field, "must be a frame number");
                // Kept at full width until the range check has passed, so a huge number cannot be
                // cut down to a frame that exists.
                long long f = frame->integer();
                if (f < 1 || f > s.frameCount)
                    where_.fail(field, "frame " + std::to_string(f) + " lies outside frames 1 to " +
                                           std::to_string(s.frameCount));
                if (byFrame.count(int(f)))
                    where_.fail(field, "frame " + std::to_string(f) + " already carries label '" + byFrame[int(f)] + "'");
                byFrame[int(f)] = label;
                s.labels[label] = int(f);
            }
        }
        if (auto* sets = member(def, "frameSets")) {
            const Field setsField(kTop, "frameSets");
            for (const Json* frames : object(where_, *sets, setsField).membersByName()) {
                const Field field(setsField, frames->key());
                // Made before the items are read, so a set with an empty list is still defined.
                // Frames keep the list's order and may repeat: [3, 1, 3] stays as it is.
                std::vector<int>& list = s.frameSets[std::string(frames->key())];
                size_t i = 0;
                for (const Json& f : array(where_, *frames, field)) {
                    const Field at(field, i++);
                    if (!f.isInteger()) where_.fail(at, "must be a frame number, not " + kindOf(f));
                    if (f.integer() < 1 || f.integer() > s.frameCount)
                        where_.fail(at, "frame " + std::to_string(f.integer()) + " lies outside frames 1 to " + std::to_string(s.frameCount));
                    list.push_back(int(f.integer()));
                }
            }
        }
        if (auto* sounds = member(def, "sounds")) {
            const Field soundsField(kTop, "sounds");
            size_t i = 0;
            for (const Json& sp : array(where_, *sounds, soundsField)) {
                const Field field(soundsField, i++);
                object(where_, sp, field);
                engine::SoundPlacement p;
                p.sound = requiredText(where_, sp, "sound", field);
                p.frame = integer(where_, sp, "frame", 1, field);
                // The sounds were read before any symbol, so an id not found here is not defined
                // at all.
                if (!lib_.sounds.count(p.sound)) where_.fail(field, "sound", "names sound '" + p.sound + "', which is not defined");
                if (p.frame < 1 || p.frame > s.frameCount) where_.fail(field, "frame", "lies outside the clip's frames");
                s.sounds.push_back(p);
            }
        }
        if (auto* placements = member(def, "placements")) {
            const Field placementsField(kTop, "placements");
            size_t i = 0;
            // Comes before the value is known to be a list: size() gives 0 for anything but a list
            // or an object, and an object is refused by array() just below.
            s.placements.reserve(placements->size());
            for (const Json& p : array(where_, *placements, placementsField))
                readPlacement(s.placements.emplace_back(), p, Field(placementsField, i++), s.frameCount, true);
        }
    }

    // Into `out`, a placement made for it where it is kept.
    void readPlacement(engine::Placement& out, const Json& p, const Field& field, int frameCount, bool allowChild) {
        using Kind = engine::Placement::Kind;
        object(where_, p, field);
        out.depth = integer(where_, p, "depth", 0, field);
        // Both ends are inclusive frames counted from 1, and by default the placement spans the
        // whole clip: with 10 frames, a `from` of 3 alone means 3 to 10.
        out.from = integer(where_, p, "from", 1, field);
        out.to = integer(where_, p, "to", frameCount, field);
        if (out.from < 1 || out.to > frameCount || out.from > out.to)
            where_.fail(field, "from", "the span " + std::to_string(out.from) + " to " + std::to_string(out.to) +
                                           " does not lie within frames 1 to " + std::to_string(frameCount));
        const Json* child = member(p, "child");
        const Json* b = member(p, "bitmap");
        const Json* sh = member(p, "shape");
        const Json* t = member(p, "text");
        // Adds up how many of the four are present: none gives 0 and a bitmap with a text gives 2,
        // and both are refused. The chain below can therefore take a plain else for the text.
        if (int(child != nullptr) + int(b != nullptr) + int(sh != nullptr) + int(t != nullptr) != 1)
            where_.fail(field, "must have exactly one of child, bitmap, shape or text");
        if (child) {
            // readLook() passes false here, so the looks of buttons and sliders cannot hold other
            // symbols.
            if (!allowChild) where_.fail(field, "child", "a look of a control holds drawings only");
            out.kind = Kind::Child;
            out.name = requiredText(where_, p, "child", field);
            // Only stored, not looked up: symbols are read in name order, so the one named may not
            // have been read yet.
            out.symbol = requiredText(where_, p, "symbol", field);
        } else if (b) {
            out.kind = Kind::Bitmap;
            const Field f(field, "bitmap");
            object(where_, *b, f);
            out.bitmap.id = requiredText(where_, *b, "id", f);
            auto it = lib_.bitmaps.find(out.bitmap.id);
            if (it == lib_.bitmaps.end()) where_.fail(f, "id", "names bitmap '" + out.bitmap.id + "', which is not defined");
            // The bitmap's own size at 0, 0 is the fallback. For a bitmap of 64 by 32, giving only
            // an x of 5 makes the box 5, 0, 64, 32.
            out.bitmap.box = rect(where_, *b, f, {0, 0, float(it->second.w), float(it->second.h)});
        } else if (sh) {
            out.kind = Kind::Shape;
            readShape(out.shape, *sh, Field(field, "shape"));
        } else {
            out.kind = Kind::Text;
            const Field f(field, "text");
            object(where_, *t, f);
            out.text.text = requiredText(where_, *t, "text", f);
            out.text.box = rect(where_, *t, f);
            out.text.style = textStyle(where_, *t, f);
            // textStyle() takes the font's name as it stands; here it is matched against the fonts
            // already read.
            checkFont(out.text.style.font, Field(f, "font"));
            if (auto* r = member(*t, "readAlong")) readReadAlong(out.text.readAlong, *r, Field(f, "readAlong"));
        }
        if (const Json* hit = member(p, "hit")) {
            // The field takes true, false or the one word "cover". Any other string leaves `cover`
            // false and then fails the boolean test below.
            out.cover = hit->isString() && hit->string() == "cover";
            if (!out.cover && !hit->isBoolean()) where_.fail(field, "hit", "must be true, false or \"cover\"");
            if (out.cover && out.kind == Kind::Child) where_.fail(field, "hit", "only a drawing can cover");
            // Covering implies being hit. For true or false, `cover` is false and the boolean
            // decides.
            out.hit = out.cover || hit->boolean();
        }
        const Json* poseValue = member(p, "pose");
        // Serves both as the pose at the first frame and as the fallback for every key below.
        engine::Pose base = poseValue ? pose(where_, *poseValue, {}, Field(field, "pose")) : engine::Pose{};
        // The list starts with a key at the span's first frame, so it is never empty and its front
        // belongs to `out.from`, which the loop below relies on.
        out.keys.push_back({out.from, base});
        if (auto* keys = member(p, "keys")) {
            const Field keysField(field, "keys");
            size_t i = 0;
            // One before the span, so that the first key may lie on `out.from` itself.
            int last = out.from - 1;
            for (const Json& k : array(where_, *keys, keysField)) {
                const Field f(keysField, i++);
                object(where_, k, f);
                // A missing frame reads as 0, which lies before any span and is refused just
                // below.
                int frame = integer(where_, k, "frame", 0, f);
                if (frame <= last || frame < out.from || frame > out.to)
                    where_.fail(f, "frame", "key frames must increase and lie within the span");
                last = frame;
                const Json* keyPose = member(k, "pose");
                // Fields left out come from the placement's pose, not from the key before. If
                // `base` has y 0 and the key at 5 sets y to 20, a key at 9 that gives only alpha
                // is back at y 0.
                engine::Pose kp = keyPose ? pose(where_, *keyPose, base, Field(f, "pose")) : base;
                // A key on the first frame replaces the pose put there above; pushing it would
                // leave two keys on one frame. For a span from 1 with keys at 1 and 5, the list
                // ends up with two entries, not three.
                if (frame == out.from) out.keys.front().pose = kp;
                else out.keys.push_back({frame, kp});
            }
        }
    }

    void readReadAlong(engine::ReadAlong& r, const Json& o, const Field& f) {
        object(where_, o, f);
        const std::string mode = requiredText(where_, o, "mode", f);
        if (mode == "words") r.mode = engine::ReadAlong::Mode::Words;
        else if (mode == "caption") r.mode = engine::ReadAlong::Mode::Caption;
        else where_.fail(f, "mode", "must be words or caption, not '" + mode + "'");
        const Json* sounds = member(o, "sounds");
        if (!sounds) where_.fail(f, "sounds", "is missing");
        const Field soundsField(f, "sounds");
        // An unknown or wrongly typed id is reported under the list, without its index; for an
        // unknown one the message gives the name. An empty list passes.
        for (const Json& id : array(where_, *sounds, soundsField)) {
            if (!id.isString()) where_.fail(soundsField, "must list sound ids");
            std::string sound(id.string());
            if (!lib_.sounds.count(sound)) where_.fail(soundsField, "names sound '" + sound + "', which is not defined");
            r.sounds.push_back(std::move(sound));
        }
        r.turn = text(where_, o, "turn", "", f);
        // Handing in the current value as fallback keeps the engine's default when no colour is
        // given. The same goes for `box`.
        r.ink = color(where_, o, "ink", r.ink, f);
        r.box = color(where_, o, "box", r.box, f);
    }

    void readShape(engine::ShapeDef& s, const Json& sh, const Field& f) {
        object(where_, sh, f);
        const std::string_view type = word(where_, sh, "type", "rect", f);
        if (type == "rect") s.kind = engine::ShapeDef::Kind::Rect;
        else if (type == "roundrect") s.kind = engine::ShapeDef::Kind::RoundRect;
        else if (type == "ellipse") s.kind = engine::ShapeDef::Kind::Ellipse;
        else where_.fail(f, "type", "must be rect, roundrect or ellipse, not '" + std::string(type) + "'");
        s.box = rect(where_, sh, f);
        s.radius = float(number(where_, sh, "radius", 0, f));
        // Four zeros are black with alpha 0, so a shape has neither fill nor stroke colour unless
        // one is stated.
        s.fill = color(where_, sh, "fill", {0, 0, 0, 0}, f);
        s.stroke = color(where_, sh, "stroke", {0, 0, 0, 0}, f);
        s.strokeWidth = float(number(where_, sh, "strokeWidth", 0, f));
    }

    void checkFont(const std::string& font, const Field& field) {
        // An empty name means that no font was chosen and passes; only a name that was given must
        // be defined.
        if (!font.empty() && !lib_.fonts.count(font)) where_.fail(field, "names font '" + font + "', which is not defined");
    }

    // The drawings of one state of a control, read as placements in a clip of a single frame, so
    // `from` and `to` can only be 1. A missing key gives an empty look, and it is up to the caller
    // whether that will do.
    std::vector<engine::Placement> readLook(const Json& def, const char* key) {
        std::vector<engine::Placement> look;
        const Json* list = member(def, key);
        if (!list) return look;
        const Field field(kTop, key);
        size_t i = 0;
        look.reserve(list->size());
        for (const Json& p : array(where_, *list, field)) readPlacement(look.emplace_back(), p, Field(field, i++), 1, false);
        return look;
    }

    void readButton(engine::Symbol& s, const Json& def) {
        s.kind = engine::Symbol::Kind::Button;
        s.button.up = readLook(def, "up");
        // Refuses a missing "up" and an empty list alike. The other three looks may be empty.
        if (s.button.up.empty()) where_.fail("up", "a button needs an up look");
        s.button.over = readLook(def, "over");
        s.button.down = readLook(def, "down");
        s.button.hit = readLook(def, "hit");
    }

    void readTextField(engine::Symbol& s, const Json& def) {
        s.kind = engine::Symbol::Kind::TextField;
        auto& t = s.textField;
        // Box and style are read from the definition itself, not from objects inside it, so their
        // keys lie side by side with "text" and "editable". A w or h left out reads as 0.
        t.box = rect(where_, def, kTop);
        if (t.box.empty()) where_.fail("w", "a text field needs a positive size");
        t.style = textStyle(where_, def, kTop);
        checkFont(t.style.font, Field(kTop, "font"));
        t.text = text(where_, def, "text", "", kTop);
        if (auto* e = member(def, "editable")) {
            if (!e->isBoolean()) where_.fail("editable", "must be true or false");
            t.editable = e->boolean();
        }
        t.background = color(where_, def, "background", t.background, kTop);
        t.border = color(where_, def, "border", t.border, kTop);
        const std::string shows = text(where_, def, "shows", "", kTop);
        // Nothing or the one known word; any other is refused, so that a misspelling does not
        // quietly leave an ordinary field.
        if (!shows.empty() && shows != "microphone-problem")
            where_.fail("shows", "'" + shows + "' is nothing a field can show (only microphone-problem)");
        t.showsMicrophoneProblem = shows == "microphone-problem";
    }

    void readSlider(engine::Symbol& s, const Json& def) {
        s.kind = engine::Symbol::Kind::Slider;
        auto& sl = s.slider;
        // Numbers left out keep the engine's defaults, and the checks below test the mixture: a
        // `min` given alone must still be smaller than the default `max`.
        sl.length = float(number(where_, def, "length", sl.length, kTop));
        sl.min = float(number(where_, def, "min", sl.min, kTop));
        sl.max = float(number(where_, def, "max", sl.max, kTop));
        sl.value = float(number(where_, def, "value", sl.value, kTop));
        if (sl.length <= 0) where_.fail("length", "must be positive");
        if (sl.min >= sl.max) where_.fail("min", "must be smaller than max");
        // Both ends are allowed. The check before it has made sure that `min` is below `max`, so
        // some value can pass.
        if (sl.value < sl.min || sl.value > sl.max) where_.fail("value", "must lie between min and max");
        sl.track = readLook(def, "track");
        sl.thumb = readLook(def, "thumb");
        if (auto* h = member(def, "thumbHit")) {
            const Field thumbHit(kTop, "thumbHit");
            // The value is checked to be an object first, as rect() leaves that to its caller.
            // Without the key the engine's default area stays.
            sl.thumbHit = rect(where_, object(where_, *h, thumbHit), thumbHit);
        }
    }

    engine::Library& lib_;
    // Shared, because atlasPixels() and openSound() are handed it too, not just used through it.
    std::shared_ptr<const AssetReader> reader_;
    LoadOptions options_;
    // Changes during a read: readSymbol() sets and clears the symbol, and readWordsFile() swaps
    // the whole of it for a while.
    Where where_;
};

}  // namespace

LoadResult load(const std::string& folder) {
    LoadResult result = load(std::make_shared<FolderReader>(folder));
    // The other overload knows only a reader, so the folder is noted here, and only when there is
    // a library to note it in.
    if (result) result.value()->folder = folder;
    return result;
}

LoadResult load(std::shared_ptr<const AssetReader> reader, const LoadOptions& options) {
    const std::string manifest = reader->where("manifest.json");
    auto fault = [&](std::string what) { return engine::Problem{.file = manifest, .what = std::move(what)}; };
    auto text = reader->read("manifest.json");
    if (!text) return fault("cannot be opened (is '" + reader->where("") + "' a course bundle?)");
    // A view of the bytes in `text`, which must stay in place until read() is done, since the
    // document's strings point into it.
    const std::string_view chars(reinterpret_cast<const char*>(text.value().data()), text.value().size());
    // Owned here until the last line, so every earlier return destroys the half-filled library
    // with it.
    auto lib = std::make_unique<engine::Library>();
    try {
        ManifestReader(*lib, reader, manifest, options).read(chars);
    } catch (const LoadError& e) {
        return e.problem;
    } catch (const std::exception& e) {
        // Whatever the standard library throws, such as running out of memory, is turned into a
        // problem of the manifest as a whole, without symbol or field.
        return fault(std::string("cannot be loaded: ") + e.what());
    }
    // Runs once the whole manifest has been read. Its problem is given the manifest's name here
    // before it is returned.
    if (auto linked = lib->link(); !linked) {
        engine::Problem problem = linked.problem();
        problem.file = manifest;
        return problem;
    }
    return LoadResult(std::move(lib));
}

engine::Status loadWords(engine::Library& library, std::shared_ptr<const AssetReader> reader) {
    if (library.wordsToCome.empty()) return engine::Done{};
    // Cleared before the read, so the words are tried once: after a failure the name is gone, and
    // a second call returns Done without reading anything.
    const std::string name = std::exchange(library.wordsToCome, "");
    try {
        // Starts out naming the manifest, as a full load does; readWordsFile() switches to the
        // words file once it has its bytes.
        ManifestReader(library, reader, reader->where("manifest.json")).readWords(name);
    } catch (const LoadError& e) {
        return e.problem;
    } catch (const std::exception& e) {
        return engine::Problem{.file = reader->where(name), .what = std::string("cannot be loaded: ") + e.what()};
    }
    return engine::Done{};
}

engine::Status checkNeeds(const engine::Library& library, const engine::LogicRegistry& logic, const std::string& file) {
    const auto& needs = logic.needs();
    // If the library has none of the symbols the logic names, that logic is taken to belong to
    // another course and nothing is checked. As soon as one is there, every need counts.
    const bool ours = std::any_of(needs.begin(), needs.end(), [&](const auto& n) { return library.symbol(n.first); });
    if (!ours) return engine::Done{};
    for (const auto& [symbol, need] : needs) {
        const auto unmet = engine::unmetNeeds(library, need);
        if (unmet.empty()) continue;
        // Only the first unmet need is reported, in the order the registry gives them.
        const engine::UnmetNeed& first = unmet.front();
        // Tells a symbol that is absent altogether from one that is there but lacks something;
        // only the second has a field to name.
        if (!library.symbol(first.symbol))
            return engine::Problem{file, first.symbol, "", "is not defined, and the course's logic needs it"};
        return engine::Problem{file, first.symbol, first.field, "lacks what its logic needs: " + first.what};
    }
    return engine::Done{};
}

LoadResult load(const std::string& folder, const engine::LogicRegistry& logic) {
    LoadResult result = load(folder);
    if (!result) return result;
    // Returning the problem drops the loaded library, so a caller gets either a library that meets
    // the logic's needs or none.
    if (auto met = checkNeeds(*result.value(), logic, (fs::path(folder) / "manifest.json").string()); !met) return met.problem();
    return result;
}

LoadResult load(std::shared_ptr<const AssetReader> reader, const engine::LogicRegistry& logic,
                const LoadOptions& options) {
    // Asked for before the load, because `reader` is moved away on the next line and must not be
    // used after it.
    const std::string manifest = reader->where("manifest.json");
    LoadResult result = load(std::move(reader), options);
    if (!result) return result;
    if (auto met = checkNeeds(*result.value(), logic, manifest); !met) return met.problem();
    return result;
}

}  // namespace bundle
