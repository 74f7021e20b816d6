/*
 * Cuts a typeface down to a given set of characters with HarfBuzz's subsetter and gathers the
 * characters to keep. The set is built up by the caller: addCharactersOf adds what a JSON tree's
 * strings hold, and typedCharacters gives fixed ranges to merge with it. subsetTypeface then takes
 * the font's bytes and that set and returns the bytes of a new font, or a problem saying which
 * stage failed. HarfBuzz's objects are held by unique_ptrs, so an early return releases what was
 * made so far.
 */
#include "typefaces.h"

#include <hb-subset.h>

#include <memory>

#include "engine/utf8.h"

namespace coursec {

namespace {

// The owners of HarfBuzz's objects, each released by its own destroy function.
template <class T, void (*destroy)(T*)>
struct Releaser {
    void operator()(T* p) const { destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Releaser<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Releaser<hb_face_t, hb_face_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, Releaser<hb_subset_input_t, hb_subset_input_destroy>>;

// Both ends of a span belong to it: {0x2122, 0x2122} gives one character.
std::set<char32_t> ranges(std::initializer_list<std::pair<char32_t, char32_t>> spans) {
    std::set<char32_t> out;
    for (auto [from, to] : spans)
        for (char32_t c = from; c <= to; ++c) out.insert(c);
    return out;
}

}  // namespace

// Walks the tree depth first. An object's keys are added as well as its values; numbers, booleans
// and nulls add nothing.
void addCharactersOf(const nlohmann::ordered_json& json, std::set<char32_t>& into) {
    if (json.is_string()) {
        const std::string& s = json.get_ref<const std::string&>();
        for (size_t i = 0; i < s.size();) into.insert(engine::nextUtf8(s, i));
        return;
    }
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            addCharactersOf(key, into);
            addCharactersOf(value, into);
        }
    } else if (json.is_array()) {
        for (const auto& value : json) addCharactersOf(value, into);
    }
}

const std::set<char32_t>& typedCharacters() {
    static const std::set<char32_t> characters = ranges({
        {0x20, 0x7E},      // Basic Latin
        {0xA0, 0x24F},     // Latin-1, Latin Extended-A and -B: letters with accents, as typed
        {0x2000, 0x206F},  // General Punctuation: typographic quotes, dashes, ellipsis
        {0x20A0, 0x20CF},  // currency signs
        {0x2122, 0x2122},  // trade mark sign
        {0xFFFD, 0xFFFD},  // what stands in for a character that was not well-formed
    });
    return characters;
}

engine::Result<std::vector<unsigned char>> subsetTypeface(const std::vector<unsigned char>& font,
                                                          const std::set<char32_t>& characters) {
    Blob blob(hb_blob_create_or_fail(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    // For bytes it cannot parse HarfBuzz hands back an empty face, not null, so the glyph count
    // below is what tells a bad file.
    Face face(blob ? hb_face_create(blob.get(), 0) : nullptr);
    Input input(hb_subset_input_create_or_fail());
    if (!face || hb_face_get_glyph_count(face.get()) == 0 || !input)
        return engine::Problem{.what = "is not a typeface HarfBuzz can read"};
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters) hb_set_add(unicodes, c);
    // Every name record kept, the typeface's copyright, trademark and licence among them.
    hb_set_t* names = hb_subset_input_set(input.get(), HB_SUBSET_SETS_NAME_ID);
    // Cleared first, so that inverting gives every name ID whatever the set held by default.
    hb_set_clear(names);
    hb_set_invert(names);
    Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) return engine::Problem{.what = "could not be cut down to the course's characters"};
    Blob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    if (length == 0) return engine::Problem{.what = "came out empty when cut down to the course's characters"};
    // Copied out, since `data` points into `bytes`, which is released on return.
    return std::vector<unsigned char>(data, data + length);
}

}  // namespace coursec
