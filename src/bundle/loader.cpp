// Reads manifest.json into an engine::Library, checking every field on the way.
//
// Inside the reader a problem is thrown as a LoadError holding the manifest's name, the symbol
// and the field, so that a check deep in a placement stops the whole read; load() catches it
// and returns it as its one problem. Nothing of a broken bundle reaches the engine.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>

#include <iterator>

#include <nlohmann/json.hpp>

#include "atlas.h"
#include "audio.h"
#include "bundle.h"
#include "decoders/limits.h"
#include "decoders/bytes.h"
#include "engine/content_needs.h"
#include "fonts.h"
#include "image.h"
#include "manifest_depth.h"

namespace bundle {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// No clip needs more: a day of frames at 24 a second is 2073600. A clip's memory grows with
// its labels and placements, not with its frame count.
constexpr int kMaxFrames = 4'000'000;

struct LoadError {
    engine::Problem problem;
};

// Where the reader is: used to name the place of a problem.
struct Where {
    std::string file;
    std::string symbol;

    // `field` may be the prefix of the fields inside an object ("fonts.body."): the message
    // names the object itself.
    [[noreturn]] void fail(std::string field, const std::string& what) const {
        if (field.ends_with('.')) field.pop_back();
        throw LoadError{{file, symbol, std::move(field), what}};
    }
};

// What a value is, for messages that must not repeat the value itself (it may be huge).
std::string kindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::object: return "an object";
        case json::value_t::array: return "a list";
        case json::value_t::string: return "a string";
        case json::value_t::boolean: return "true or false";
        case json::value_t::null: return "null";
        default: return "a fraction";
    }
}

const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

double number(const Where& w, const json& obj, const char* key, double fallback, const std::string& field) {
    const json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->is_number()) w.fail(field + key, "must be a number");
    return v->get<double>();
}

int integer(const Where& w, const json& obj, const char* key, int fallback, const std::string& field) {
    const json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->is_number_integer()) w.fail(field + key, "must be a whole number");
    auto n = v->get<long long>();
    if (n < INT32_MIN || n > INT32_MAX) w.fail(field + key, "is out of range");
    return int(n);
}

std::string text(const Where& w, const json& obj, const char* key, const std::string& fallback,
                 const std::string& field) {
    const json* v = member(obj, key);
    if (!v) return fallback;
    if (!v->is_string()) w.fail(field + key, "must be a string");
    return v->get<std::string>();
}

std::string requiredText(const Where& w, const json& obj, const char* key, const std::string& field) {
    if (!member(obj, key)) w.fail(field + key, "is missing");
    return text(w, obj, key, "", field);
}

const json& object(const Where& w, const json& v, const std::string& field) {
    if (!v.is_object()) w.fail(field, "must be an object");
    return v;
}

const json& array(const Where& w, const json& v, const std::string& field) {
    if (!v.is_array()) w.fail(field, "must be a list");
    return v;
}

engine::Color color(const Where& w, const json& obj, const char* key, engine::Color fallback,
                    const std::string& field) {
    std::string s = text(w, obj, key, "", field);
    if (s.empty()) return fallback;
    auto hex = [&](size_t i) {
        auto digit = [&](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            w.fail(field + key, "'" + s + "' is not a colour like #rrggbb or #rrggbbaa");
        };
        return uint8_t(digit(s[i]) * 16 + digit(s[i + 1]));
    };
    if (s[0] != '#' || (s.size() != 7 && s.size() != 9))
        w.fail(field + key, "'" + s + "' is not a colour like #rrggbb or #rrggbbaa");
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : uint8_t(255)};
}

engine::Rect rect(const Where& w, const json& obj, const std::string& field, engine::Rect fallback = {}) {
    return {float(number(w, obj, "x", fallback.x, field)), float(number(w, obj, "y", fallback.y, field)),
            float(number(w, obj, "w", fallback.w, field)), float(number(w, obj, "h", fallback.h, field))};
}

engine::Pose pose(const Where& w, const json& obj, engine::Pose base, const std::string& field) {
    const auto& o = object(w, obj, field);
    auto f = [&](const char* k, float v) { return float(number(w, o, k, v, field + ".")); };
    return {f("x", base.x), f("y", base.y), f("sx", base.sx), f("sy", base.sy), f("rotation", base.rotation),
            f("alpha", base.alpha)};
}

engine::TextStyle textStyle(const Where& w, const json& obj, const std::string& field) {
    engine::TextStyle s;
    s.font = text(w, obj, "font", "", field);
    s.size = float(number(w, obj, "size", s.size, field));
    s.color = color(w, obj, "color", s.color, field);
    s.lineHeight = float(number(w, obj, "lineHeight", s.lineHeight, field));
    std::string align = text(w, obj, "align", "left", field);
    if (align == "left") s.align = engine::TextStyle::Align::Left;
    else if (align == "centre" || align == "center") s.align = engine::TextStyle::Align::Centre;
    else if (align == "right") s.align = engine::TextStyle::Align::Right;
    else w.fail(field + "align", "must be left, centre or right, not '" + align + "'");
    if (s.size <= 0) w.fail(field + "size", "must be positive");
    return s;
}

// A key given twice in one object would be read as whichever came last; the manifest says
// one thing or is refused. The document is built by the library's own DOM builder, with each
// object's keys noted as they come, so the check costs a lookup a key. (The parser's callback
// form would do the same, but it walks a parent's members at every child's end: quadratic in a
// manifest of many symbols.)
class DuplicateRefusingParser : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

public:
    DuplicateRefusingParser(json& root, std::string file) : Base(root, true), file_(std::move(file)) {}

    bool null() { return counted(), Base::null(); }
    bool boolean(bool v) { return counted(), Base::boolean(v); }
    bool number_integer(json::number_integer_t v) { return counted(), Base::number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return counted(), Base::number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& text) { return counted(), Base::number_float(v, text); }
    bool string(json::string_t& v) { return counted(), Base::string(v); }
    bool binary(json::binary_t& v) { return counted(), Base::binary(v); }
    bool start_object(std::size_t n) { return open(true), Base::start_object(n); }
    bool start_array(std::size_t n) { return open(false), Base::start_array(n); }
    bool end_object() { return levels_.pop_back(), Base::end_object(); }
    bool end_array() { return levels_.pop_back(), Base::end_array(); }
    bool key(json::string_t& name) { return noteKey(name), Base::key(name); }

private:
    struct Level {
        bool object = false;
        std::string name;  // of this value in its parent: a key, or an index in brackets
        std::set<std::string> keys;
        size_t items = 0;
    };

    // A value inside an array takes the array's next index.
    void counted() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().items;
    }
    void open(bool object) {
        std::string name;
        if (!levels_.empty()) {
            Level& parent = levels_.back();
            name = parent.object ? lastKey_ : "[" + std::to_string(parent.items++) + "]";
        }
        levels_.push_back({object, std::move(name), {}, 0});
    }
    void noteKey(const std::string& name) {
        if (levels_.back().keys.insert(name).second) {
            lastKey_ = name;
            return;
        }
        // Named as the reader names fields: inside a symbol, by the symbol and the field in it.
        std::vector<std::string> path;
        for (size_t i = 1; i < levels_.size(); ++i) path.push_back(levels_[i].name);
        path.push_back(name);
        std::string symbol;
        if (path.size() > 2 && path[0] == "symbols") {
            symbol = path[1];
            path.erase(path.begin(), path.begin() + 2);
        }
        std::string field;
        for (const std::string& part : path)
            field += (field.empty() || part.starts_with('[') ? "" : ".") + part;
        throw LoadError{{file_, symbol, field, "is given twice"}};
    }

    std::string file_;
    std::vector<Level> levels_;
    std::string lastKey_;
};

// The manifest as a document, a key given twice in any object refused.
json parseManifest(const std::vector<unsigned char>& text, const std::string& file) {
    json doc;
    DuplicateRefusingParser parser(doc, file);
    json::sax_parse(text, &parser);
    return doc;
}

class ManifestReader {
public:
    ManifestReader(engine::Library& lib, std::shared_ptr<const AssetReader> reader, std::string file)
        : lib_(lib), reader_(std::move(reader)) {
        where_.file = std::move(file);
    }

    // The word timings of a library loaded while its words file was on its way.
    void readWords(const std::string& name) { readWordsFile(name); }

    void read(const json& doc) {
        const json& top = object(where_, doc, "");
        if (integer(where_, top, "format", 0, "") != 1) where_.fail("format", "must be 1");
        for (const char* key : {"frameRate", "width", "height"})
            if (!member(top, key)) where_.fail(key, "is missing");
        lib_.frameRate = integer(where_, top, "frameRate", 0, "");
        lib_.width = integer(where_, top, "width", 0, "");
        lib_.height = integer(where_, top, "height", 0, "");
        if (lib_.frameRate <= 0 || lib_.frameRate > 240) where_.fail("frameRate", "must lie between 1 and 240");
        if (lib_.width <= 0 || lib_.height <= 0) where_.fail("width", "width and height must be positive");
        lib_.rootSymbol = requiredText(where_, top, "root", "");
        lib_.title = text(where_, top, "title", "", "");
        if (std::string icon = text(where_, top, "icon", "", ""); !icon.empty()) {
            auto image = decodePng(bundleFile(icon, "icon"));
            if (!image) where_.fail("icon", image.problem().what);
            lib_.icon = std::move(image.value());
        }
        if (auto* a = member(top, "atlases")) readAtlases(*a);
        if (auto* b = member(top, "bitmaps")) readBitmaps(*b);
        if (auto* f = member(top, "fonts")) readFonts(*f);
        if (auto* s = member(top, "sounds")) readSounds(*s);
        if (auto* w = member(top, "words")) {
            if (!w->is_string()) where_.fail("words", "must be a file name");
            // Only the read-along needs them: a file still on its way is read once it came.
            if (reader_->pending(w->get<std::string>())) lib_.wordsToCome = w->get<std::string>();
            else readWordsFile(w->get<std::string>());
        }
        if (auto* k = member(top, "shortcuts")) readShortcuts(*k);
        const json* symbols = member(top, "symbols");
        if (!symbols) where_.fail("symbols", "is missing");
        for (auto& [name, def] : object(where_, *symbols, "symbols").items()) readSymbol(name, def);
        if (!lib_.symbols.count(lib_.rootSymbol))
            where_.fail("root", "names symbol '" + lib_.rootSymbol + "', which is not defined");
    }

private:
    // Every file the manifest names is read through the reader, which keeps names inside the bundle.
    Bytes bundleFile(const std::string& name, const std::string& field) {
        auto bytes = reader_->read(name);
        if (!bytes) where_.fail(field, bytes.problem().what);
        return std::move(bytes.value());
    }
    // Stored mipmap levels are read when the atlas is decoded (atlas.h), which checks their sizes.
    void requireFile(const std::string& name, const std::string& field) {
        if (std::string why = nameLeavesBundle(name); !why.empty()) where_.fail(field, why);
        if (!reader_->has(name)) where_.fail(field, "names file '" + name + "', which does not exist");
    }

    void readAtlases(const json& list) {
        int i = 0;
        for (const json& a : array(where_, list, "atlases")) {
            std::string field = "atlases[" + std::to_string(i++) + "].";
            object(where_, a, field);
            engine::AtlasAsset atlas;
            atlas.file = requiredText(where_, a, "file", field);
            atlas.width = integer(where_, a, "width", 0, field);
            atlas.height = integer(where_, a, "height", 0, field);
            atlas.levels = integer(where_, a, "levels", 1, field);
            if (atlas.levels < 1 || atlas.levels > 16) where_.fail(field + "levels", "must lie between 1 and 16");
            // A file still on its way is checked when it is decoded, which checks every level's size.
            if (!reader_->pending(atlas.file)) checkImageSize(bundleFile(atlas.file, field + "file"), atlas, field);
            for (int level = 1; level < atlas.levels; ++level) requireFile(atlas.levelFile(level), field + "levels");
            atlas.pixels = atlasPixels(reader_, atlas);
            lib_.atlases.push_back(atlas);
        }
    }

    // Bitmaps are cut from an atlas by its stated size, so the header must be the image's own.
    void checkImageSize(const Bytes& bytes, const engine::AtlasAsset& atlas, const std::string& field) {
        auto size = pngSize(bytes);
        if (!size) where_.fail(field + "file", "'" + atlas.file + "' " + size.problem().what);
        const int w = size.value().width, h = size.value().height;
        if (w != atlas.width || h != atlas.height)
            where_.fail(field + "width", "says " + sizeText(atlas.width, atlas.height) + ", but the image is " +
                                             sizeText(w, h));
    }


    void readBitmaps(const json& map) {
        for (auto& [id, b] : object(where_, map, "bitmaps").items()) {
            std::string field = "bitmaps." + id + ".";
            object(where_, b, field);
            engine::BitmapAsset bm;
            bm.id = id;
            bm.atlas = integer(where_, b, "atlas", 0, field);
            bm.x = integer(where_, b, "x", 0, field);
            bm.y = integer(where_, b, "y", 0, field);
            bm.w = integer(where_, b, "w", 0, field);
            bm.h = integer(where_, b, "h", 0, field);
            if (bm.atlas < 0 || bm.atlas >= int(lib_.atlases.size()))
                where_.fail(field + "atlas", "names atlas " + std::to_string(bm.atlas) + ", which does not exist");
            if (bm.w <= 0 || bm.h <= 0) where_.fail(field + "w", "the size must be positive");
            lib_.bitmaps[id] = bm;
        }
    }

    void readFonts(const json& map) {
        for (auto& [id, f] : object(where_, map, "fonts").items()) {
            std::string field = "fonts." + id + ".";
            object(where_, f, field);
            engine::FontAsset font{id, requiredText(where_, f, "file", field)};
            font.bytes = std::make_shared<const Bytes>(bundleFile(font.file, field + "file"));
            if (auto usable = usableFont(*font.bytes); !usable) where_.fail(field + "file", usable.problem().what);
            lib_.fonts[id] = font;
        }
    }

    // The keyboard shortcut table: one object a row, in the table's order.
    void readShortcuts(const json& list) {
        if (!list.is_array()) where_.fail("shortcuts", "must be an array");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string field = "shortcuts[" + std::to_string(i) + "].";
            const json& row = object(where_, list[i], field);
            engine::Shortcut s;
            s.key = requiredText(where_, row, "key", field);
            if (!engine::isShortcutKey(s.key)) where_.fail(field + "key", "'" + s.key + "' is no key a shortcut can name");
            s.control = requiredText(where_, row, "control", field);
            s.inField = text(where_, row, "inField", "", field);
            if (auto* playing = member(row, "whilePlaying")) {
                if (!playing->is_array()) where_.fail(field + "whilePlaying", "must be an array of clip paths");
                for (const json& p : *playing) {
                    if (!p.is_string()) where_.fail(field + "whilePlaying", "must be an array of clip paths");
                    s.whilePlaying.push_back(p.get<std::string>());
                }
            }
            lib_.shortcuts.push_back(std::move(s));
        }
    }

    void readSounds(const json& map) {
        for (auto& [id, s] : object(where_, map, "sounds").items()) {
            std::string field = "sounds." + id + ".";
            object(where_, s, field);
            engine::SoundAsset sound;
            sound.id = id;
            sound.file = requiredText(where_, s, "file", field);
            const SoundShape stated{integer(where_, s, "frames", 0, field), int(integer(where_, s, "channels", 0, field))};
            if (stated.frames < 0 || stated.frames > limits::kSoundFrames) where_.fail(field + "frames", "must lie between 1 and an hour's frames");
            if (stated.channels < 0 || stated.channels > 2) where_.fail(field + "channels", "must be 1 or 2");
            if ((stated.frames > 0) != (stated.channels > 0)) where_.fail(field + "frames", "frames and channels come together");
            auto source = openSound(reader_, sound.file, stated);
            if (!source) where_.fail(field + "file", source.problem().what);
            sound.source = std::move(source.value());
            lib_.sounds[id] = std::move(sound);
        }
    }

    // The word timings of the sounds: read with the manifest's rules, problems naming this file.
    void readWordsFile(const std::string& name) {
        const Bytes bytes = bundleFile(name, "words");
        Where manifest = where_;
        where_ = {reader_->where(name), ""};
        if (bytes.size() > limits::kWordsFileBytes)
            where_.fail("", "is larger than " + std::to_string(limits::kWordsFileBytes >> 20) + " MB");
        const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (size_t at = 0; !nestsWithin(chars, limits::kManifestDepth, at)) where_.fail("", "values nest too deeply");
        json doc;
        try { doc = json::parse(bytes); } catch (const json::exception& e) { where_.fail("", std::string("not valid JSON: ") + e.what()); }
        const json& top = object(where_, doc, "");
        if (integer(where_, top, "format", 0, "") != 1) where_.fail("format", "must be 1");
        const json* clips = member(top, "clips");
        if (!clips) where_.fail("clips", "is missing");
        for (auto& [id, list] : object(where_, *clips, "clips").items()) {
            auto it = lib_.sounds.find(id);
            if (it == lib_.sounds.end()) where_.fail("clips." + id, "times sound '" + id + "', which is not defined");
            it->second.words = std::make_shared<const engine::WordTimings>(readTimings(list, "clips." + id));
        }
        where_ = manifest;
    }

    engine::WordTimings readTimings(const json& list, const std::string& field) {
        engine::WordTimings t;
        if (array(where_, list, field).size() > limits::kTimedSentences)
            where_.fail(field, "holds more than " + std::to_string(limits::kTimedSentences) + " sentences");
        constexpr int kLongest = int(limits::kSoundFrames / 44100 * 1000);
        auto ms = [&](const json& o, const char* key, const std::string& f) {
            const int v = integer(where_, o, key, 0, f);
            if (v < 0 || v > kLongest) where_.fail(f + key, "must lie between 0 and " + std::to_string(kLongest) + " ms");
            return v;
        };
        for (size_t s = 0; s < list.size(); ++s) {
            const std::string f = field + "[" + std::to_string(s) + "].";
            const json& o = object(where_, list[s], f);
            engine::TimedSentence sentence;
            sentence.text = requiredText(where_, o, "text", f);
            if (sentence.text.size() > limits::kSentenceBytes)
                where_.fail(f + "text", "is longer than " + std::to_string(limits::kSentenceBytes) + " bytes");
            sentence.start = ms(o, "start", f);
            sentence.end = ms(o, "end", f);
            sentence.turnEnd = ms(o, "turnEnd", f);
            if (sentence.end < sentence.start) where_.fail(f + "end", "comes before its start");
            if (sentence.turnEnd && sentence.turnEnd < sentence.end) where_.fail(f + "turnEnd", "comes before the sentence ends");
            const json* words = member(o, "words");
            if (!words) where_.fail(f + "words", "is missing");
            if (array(where_, *words, f + "words").size() > limits::kSentenceWords)
                where_.fail(f + "words", "holds more than " + std::to_string(limits::kSentenceWords) + " words");
            for (size_t w = 0; w < words->size(); ++w) {
                const std::string wf = f + "words[" + std::to_string(w) + "]";
                const json& row = (*words)[w];
                if (!row.is_array() || row.size() != 4 || !std::all_of(row.begin(), row.end(), [](const json& v) { return v.is_number_integer(); }))
                    where_.fail(wf, "must be four whole numbers: first byte, end byte, start and end in ms");
                const auto from = row[0].get<long long>(), to = row[1].get<long long>(), start = row[2].get<long long>(), end = row[3].get<long long>();
                if (from < 0 || to <= from || to > (long long)sentence.text.size())
                    where_.fail(wf, "its bytes must be a span of the sentence's " + std::to_string(sentence.text.size()));
                if (start < 0 || end < start || end > kLongest) where_.fail(wf, "its times must run forwards within an hour");
                sentence.words.push_back({uint32_t(from), uint32_t(to), int32_t(start), int32_t(end)});
            }
            t.sentences.push_back(std::move(sentence));
        }
        return t;
    }

    void readSymbol(const std::string& name, const json& def) {
        where_.symbol = name;
        object(where_, def, "");
        engine::Symbol s;
        s.name = name;
        std::string kind = text(where_, def, "kind", "clip", "");
        if (kind == "clip") readClip(s, def);
        else if (kind == "button") readButton(s, def);
        else if (kind == "textfield") readTextField(s, def);
        else if (kind == "slider") readSlider(s, def);
        else where_.fail("kind", "must be clip, button, textfield or slider, not '" + kind + "'");
        lib_.symbols[name] = std::move(s);
        where_.symbol.clear();
    }

    void readClip(engine::Symbol& s, const json& def) {
        s.kind = engine::Symbol::Kind::Clip;
        s.frameCount = integer(where_, def, "frames", 1, "");
        if (s.frameCount < 1 || s.frameCount > kMaxFrames)
            where_.fail("frames", "must lie between 1 and " + std::to_string(kMaxFrames));
        if (auto* labels = member(def, "labels")) {
            std::map<int, std::string> byFrame;
            for (auto& [label, frame] : object(where_, *labels, "labels").items()) {
                std::string field = "labels." + label;
                if (label.empty()) where_.fail("labels", "a label must not be empty");
                if (!frame.is_number_integer()) where_.fail(field, "must be a frame number");
                long long f = frame.get<long long>();
                if (f < 1 || f > s.frameCount)
                    where_.fail(field, "frame " + std::to_string(f) + " lies outside frames 1 to " +
                                           std::to_string(s.frameCount));
                if (byFrame.count(f))
                    where_.fail(field, "frame " + std::to_string(f) + " already carries label '" + byFrame[f] + "'");
                byFrame[int(f)] = label;
                s.labels[label] = int(f);
            }
        }
        if (auto* sets = member(def, "frameSets")) {
            for (auto& [setName, frames] : object(where_, *sets, "frameSets").items()) {
                std::string field = "frameSets." + setName;
                std::vector<int>& list = s.frameSets[setName];
                int i = 0;
                for (const json& f : array(where_, frames, field)) {
                    const std::string at = field + "[" + std::to_string(i++) + "]";
                    if (!f.is_number_integer()) where_.fail(at, "must be a frame number, not " + kindOf(f));
                    if (f.get<long long>() < 1 || f.get<long long>() > s.frameCount)
                        where_.fail(at, "frame " + f.dump() + " lies outside frames 1 to " + std::to_string(s.frameCount));
                    list.push_back(int(f.get<long long>()));
                }
            }
        }
        if (auto* sounds = member(def, "sounds")) {
            int i = 0;
            for (const json& sp : array(where_, *sounds, "sounds")) {
                std::string field = "sounds[" + std::to_string(i++) + "].";
                object(where_, sp, field);
                engine::SoundPlacement p;
                p.sound = requiredText(where_, sp, "sound", field);
                p.frame = integer(where_, sp, "frame", 1, field);
                if (!lib_.sounds.count(p.sound)) where_.fail(field + "sound", "names sound '" + p.sound + "', which is not defined");
                if (p.frame < 1 || p.frame > s.frameCount) where_.fail(field + "frame", "lies outside the clip's frames");
                s.sounds.push_back(p);
            }
        }
        if (auto* placements = member(def, "placements")) {
            int i = 0;
            for (const json& p : array(where_, *placements, "placements"))
                s.placements.push_back(readPlacement(p, "placements[" + std::to_string(i++) + "].", s.frameCount, true));
        }
    }

    engine::Placement readPlacement(const json& p, const std::string& field, int frameCount, bool allowChild) {
        using Kind = engine::Placement::Kind;
        object(where_, p, field);
        engine::Placement out;
        out.depth = integer(where_, p, "depth", 0, field);
        out.from = integer(where_, p, "from", 1, field);
        out.to = integer(where_, p, "to", frameCount, field);
        if (out.from < 1 || out.to > frameCount || out.from > out.to)
            where_.fail(field + "from", "the span " + std::to_string(out.from) + " to " + std::to_string(out.to) +
                                            " does not lie within frames 1 to " + std::to_string(frameCount));
        int kinds = int(member(p, "child") != nullptr) + int(member(p, "bitmap") != nullptr) +
                    int(member(p, "shape") != nullptr) + int(member(p, "text") != nullptr);
        if (kinds != 1) where_.fail(field, "must have exactly one of child, bitmap, shape or text");
        if (member(p, "child")) {
            if (!allowChild) where_.fail(field + "child", "a look of a control holds drawings only");
            out.kind = Kind::Child;
            out.name = requiredText(where_, p, "child", field);
            out.symbol = requiredText(where_, p, "symbol", field);
        } else if (auto* b = member(p, "bitmap")) {
            out.kind = Kind::Bitmap;
            std::string f = field + "bitmap.";
            object(where_, *b, f);
            out.bitmap.id = requiredText(where_, *b, "id", f);
            auto it = lib_.bitmaps.find(out.bitmap.id);
            if (it == lib_.bitmaps.end()) where_.fail(f + "id", "names bitmap '" + out.bitmap.id + "', which is not defined");
            out.bitmap.box = rect(where_, *b, f, {0, 0, float(it->second.w), float(it->second.h)});
        } else if (auto* sh = member(p, "shape")) {
            out.kind = Kind::Shape;
            readShape(out.shape, *sh, field + "shape.");
        } else if (auto* t = member(p, "text")) {
            out.kind = Kind::Text;
            std::string f = field + "text.";
            object(where_, *t, f);
            out.text.text = requiredText(where_, *t, "text", f);
            out.text.box = rect(where_, *t, f);
            out.text.style = textStyle(where_, *t, f);
            checkFont(out.text.style.font, f + "font");
            if (auto* r = member(*t, "readAlong")) readReadAlong(out.text.readAlong, *r, f + "readAlong.");
        }
        if (const json* hit = member(p, "hit")) {
            out.cover = hit->is_string() && hit->get<std::string>() == "cover";
            if (!out.cover && !hit->is_boolean()) where_.fail(field + "hit", "must be true, false or \"cover\"");
            if (out.cover && out.kind == Kind::Child) where_.fail(field + "hit", "only a drawing can cover");
            out.hit = out.cover || hit->get<bool>();
        }
        engine::Pose base = member(p, "pose") ? pose(where_, p["pose"], {}, field + "pose") : engine::Pose{};
        out.keys.push_back({out.from, base});
        if (auto* keys = member(p, "keys")) {
            int i = 0, last = out.from - 1;
            for (const json& k : array(where_, *keys, field + "keys")) {
                std::string f = field + "keys[" + std::to_string(i++) + "].";
                object(where_, k, f);
                int frame = integer(where_, k, "frame", 0, f);
                if (frame <= last || frame < out.from || frame > out.to)
                    where_.fail(f + "frame", "key frames must increase and lie within the span");
                last = frame;
                engine::Pose kp = member(k, "pose") ? pose(where_, k["pose"], base, f + "pose") : base;
                if (frame == out.from) out.keys.front().pose = kp;
                else out.keys.push_back({frame, kp});
            }
        }
        return out;
    }

    void readReadAlong(engine::ReadAlong& r, const json& o, const std::string& f) {
        object(where_, o, f);
        const std::string mode = requiredText(where_, o, "mode", f);
        if (mode == "words") r.mode = engine::ReadAlong::Mode::Words;
        else if (mode == "caption") r.mode = engine::ReadAlong::Mode::Caption;
        else where_.fail(f + "mode", "must be words or caption, not '" + mode + "'");
        const json* sounds = member(o, "sounds");
        if (!sounds) where_.fail(f + "sounds", "is missing");
        for (const json& id : array(where_, *sounds, f + "sounds")) {
            if (!id.is_string()) where_.fail(f + "sounds", "must list sound ids");
            if (!lib_.sounds.count(id.get<std::string>())) where_.fail(f + "sounds", "names sound '" + id.get<std::string>() + "', which is not defined");
            r.sounds.push_back(id.get<std::string>());
        }
        r.turn = text(where_, o, "turn", "", f);
        r.ink = color(where_, o, "ink", r.ink, f);
        r.box = color(where_, o, "box", r.box, f);
    }

    void readShape(engine::ShapeDef& s, const json& sh, const std::string& f) {
        object(where_, sh, f);
        std::string type = text(where_, sh, "type", "rect", f);
        if (type == "rect") s.kind = engine::ShapeDef::Kind::Rect;
        else if (type == "roundrect") s.kind = engine::ShapeDef::Kind::RoundRect;
        else if (type == "ellipse") s.kind = engine::ShapeDef::Kind::Ellipse;
        else where_.fail(f + "type", "must be rect, roundrect or ellipse, not '" + type + "'");
        s.box = rect(where_, sh, f);
        s.radius = float(number(where_, sh, "radius", 0, f));
        s.fill = color(where_, sh, "fill", {0, 0, 0, 0}, f);
        s.stroke = color(where_, sh, "stroke", {0, 0, 0, 0}, f);
        s.strokeWidth = float(number(where_, sh, "strokeWidth", 0, f));
    }

    void checkFont(const std::string& font, const std::string& field) {
        if (!font.empty() && !lib_.fonts.count(font)) where_.fail(field, "names font '" + font + "', which is not defined");
    }

    std::vector<engine::Placement> readLook(const json& def, const char* key, const std::string& field) {
        std::vector<engine::Placement> look;
        const json* list = member(def, key);
        if (!list) return look;
        int i = 0;
        for (const json& p : array(where_, *list, field + key))
            look.push_back(readPlacement(p, field + key + "[" + std::to_string(i++) + "].", 1, false));
        return look;
    }

    void readButton(engine::Symbol& s, const json& def) {
        s.kind = engine::Symbol::Kind::Button;
        s.button.up = readLook(def, "up", "");
        if (s.button.up.empty()) where_.fail("up", "a button needs an up look");
        s.button.over = readLook(def, "over", "");
        s.button.down = readLook(def, "down", "");
        s.button.hit = readLook(def, "hit", "");
    }

    void readTextField(engine::Symbol& s, const json& def) {
        s.kind = engine::Symbol::Kind::TextField;
        auto& t = s.textField;
        t.box = rect(where_, def, "");
        if (t.box.empty()) where_.fail("w", "a text field needs a positive size");
        t.style = textStyle(where_, def, "");
        checkFont(t.style.font, "font");
        t.text = text(where_, def, "text", "", "");
        if (auto* e = member(def, "editable")) {
            if (!e->is_boolean()) where_.fail("editable", "must be true or false");
            t.editable = e->get<bool>();
        }
        t.background = color(where_, def, "background", t.background, "");
        t.border = color(where_, def, "border", t.border, "");
        const std::string shows = text(where_, def, "shows", "", "");
        if (!shows.empty() && shows != "microphone-problem")
            where_.fail("shows", "'" + shows + "' is nothing a field can show (only microphone-problem)");
        t.showsMicrophoneProblem = shows == "microphone-problem";
    }

    void readSlider(engine::Symbol& s, const json& def) {
        s.kind = engine::Symbol::Kind::Slider;
        auto& sl = s.slider;
        sl.length = float(number(where_, def, "length", sl.length, ""));
        sl.min = float(number(where_, def, "min", sl.min, ""));
        sl.max = float(number(where_, def, "max", sl.max, ""));
        sl.value = float(number(where_, def, "value", sl.value, ""));
        if (sl.length <= 0) where_.fail("length", "must be positive");
        if (sl.min >= sl.max) where_.fail("min", "must be smaller than max");
        if (sl.value < sl.min || sl.value > sl.max) where_.fail("value", "must lie between min and max");
        sl.track = readLook(def, "track", "");
        sl.thumb = readLook(def, "thumb", "");
        if (auto* h = member(def, "thumbHit")) sl.thumbHit = rect(where_, object(where_, *h, "thumbHit"), "thumbHit.");
    }

    engine::Library& lib_;
    std::shared_ptr<const AssetReader> reader_;
    Where where_;
};

}  // namespace

LoadResult load(const std::string& folder) {
    LoadResult result = load(std::make_shared<FolderReader>(folder));
    if (result) result.value()->folder = folder;
    return result;
}

LoadResult load(std::shared_ptr<const AssetReader> reader) {
    const std::string manifest = reader->where("manifest.json");
    auto fault = [&](std::string what) { return engine::Problem{.file = manifest, .what = std::move(what)}; };
    auto text = reader->read("manifest.json");
    if (!text) return fault("cannot be opened (is '" + reader->where("") + "' a course bundle?)");
    // The reader and its messages walk values recursively: deep nesting is refused first.
    const std::string_view chars(reinterpret_cast<const char*>(text.value().data()), text.value().size());
    if (size_t at = 0; !nestsWithin(chars, limits::kManifestDepth, at))
        return fault("values nest more than " + std::to_string(limits::kManifestDepth) + " deep (at byte " +
                     std::to_string(at) + ")");
    auto lib = std::make_unique<engine::Library>();
    try {
        json doc = parseManifest(text.value(), manifest);
        ManifestReader(*lib, reader, manifest).read(doc);
    } catch (const json::exception& e) {
        return fault(std::string("not valid JSON: ") + e.what());
    } catch (const LoadError& e) {
        return e.problem;
    } catch (const std::exception& e) {
        return fault(std::string("cannot be loaded: ") + e.what());
    }
    if (auto linked = lib->link(); !linked) {
        engine::Problem problem = linked.problem();
        problem.file = manifest;
        return problem;
    }
    return LoadResult(std::move(lib));
}

engine::Status loadWords(engine::Library& library, std::shared_ptr<const AssetReader> reader) {
    if (library.wordsToCome.empty()) return engine::Done{};
    const std::string name = std::exchange(library.wordsToCome, "");
    try {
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
    const bool ours = std::any_of(needs.begin(), needs.end(), [&](const auto& n) { return library.symbol(n.first); });
    if (!ours) return engine::Done{};
    for (const auto& [symbol, need] : needs) {
        const auto unmet = engine::unmetNeeds(library, need);
        if (unmet.empty()) continue;
        const engine::UnmetNeed& first = unmet.front();
        if (!library.symbol(first.symbol))
            return engine::Problem{file, first.symbol, "", "is not defined, and the course's logic needs it"};
        return engine::Problem{file, first.symbol, first.field, "lacks what its logic needs: " + first.what};
    }
    return engine::Done{};
}

LoadResult load(const std::string& folder, const engine::LogicRegistry& logic) {
    LoadResult result = load(folder);
    if (!result) return result;
    if (auto met = checkNeeds(*result.value(), logic, (fs::path(folder) / "manifest.json").string()); !met) return met.problem();
    return result;
}

LoadResult load(std::shared_ptr<const AssetReader> reader, const engine::LogicRegistry& logic) {
    const std::string manifest = reader->where("manifest.json");
    LoadResult result = load(std::move(reader));
    if (!result) return result;
    if (auto met = checkNeeds(*result.value(), logic, manifest); !met) return met.problem();
    return result;
}

}  // namespace bundle
