/*
 * Opens a font from memory for two libraries that read the same bytes: FreeType for metrics and
 * glyph images, HarfBuzz for advances. Opening checks the font and stores its metrics per em;
 * shaping then turns text into glyph indices, and rasterising turns one index into a coverage
 * image. Rasterising sets the size on the shared FreeType face and overwrites its glyph slot, so
 * although const it changes state that its next call reuses.
 */
#include "font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "limits.h"

namespace bundle {

namespace {

// One FreeType instance for every face: starting one costs more than opening a small font.
// Faces are used from one thread at a time, as FreeType requires. Never freed, since faces
// held by statics may outlive any other static.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        // A failed start is kept as null and not tried again; each later open then reports it.
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

}  // namespace

struct FontFace::Libraries {
    FontBytes bytes;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    float unitsPerEm = 1;

    // The members are destroyed after this body, so `bytes` outlives the shaper and the face that
    // read it in place.
    ~Libraries() {
        if (shaper) hb_font_destroy(shaper);
        if (face) FT_Done_Face(face);
    }
};

FontFace::FontFace(std::unique_ptr<Libraries> libs) : libs_(std::move(libs)) {}
FontFace::~FontFace() = default;

engine::Result<std::unique_ptr<FontFace>> FontFace::open(FontBytes bytes) {
    if (!bytes || bytes->empty()) return engine::Problem{.what = "is empty"};
    if (bytes->size() > limits::kFontBytes)
        return engine::Problem{.what = "is " + std::to_string(bytes->size() >> 20) + " MB; a font may be at most " +
                                       std::to_string(limits::kFontBytes >> 20) + " MB"};
    // Owns everything opened from here on, so each early return below releases what exists by
    // then.
    auto libs = std::make_unique<Libraries>();
    libs->bytes = std::move(bytes);
    if (!freetype()) return engine::Problem{.what = "cannot be read: the font library did not start"};
    const auto& b = *libs->bytes;
    if (int err = FT_New_Memory_Face(freetype(), b.data(), FT_Long(b.size()), 0, &libs->face); err != 0)
        return engine::Problem{.what = "is not a readable font (error " + std::to_string(err) + ")"};
    FT_Face face = libs->face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM < 16 || face->num_glyphs < 1)
        return engine::Problem{.what = "has no scalable glyph outlines"};
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return engine::Problem{.what = "has no Unicode character map"};
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(b.data()), unsigned(b.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* shapingFace = hb_face_create(blob, 0);
    libs->shaper = hb_font_create(shapingFace);
    // The shaper holds its own reference to the face, and the face to the blob; only the local
    // references are dropped here.
    hb_face_destroy(shapingFace);
    hb_blob_destroy(blob);
    libs->unitsPerEm = float(face->units_per_EM);
    // Makes advances come back in font units, which shape() divides by the em: 1024 units at 2048
    // per em give 0.5.
    hb_font_set_scale(libs->shaper, face->units_per_EM, face->units_per_EM);

    auto font = std::unique_ptr<FontFace>(new FontFace(std::move(libs)));
    const float em = font->libs_->unitsPerEm;
    // FreeType's descender is normally negative, hence the changed signs. With an em of 2000,
    // ascender 1900, descender -500 and height 2500, the results are 0.95, 0.25 and 0.05.
    font->ascent_ = std::clamp(float(face->ascender) / em, 0.0f, 4.0f);
    font->descent_ = std::clamp(float(-face->descender) / em, 0.0f, 4.0f);
    font->lineGap_ = std::clamp(float(face->height - face->ascender + face->descender) / em, 0.0f, 4.0f);
    return font;
}

std::vector<FontFace::Glyph> FontFace::shape(std::string_view utf8) const {
    hb_buffer_t* buffer = hb_buffer_create();
    // Keeps a combining mark's cluster apart from its base letter's, so that a glyph's byte offset
    // can point at the mark itself.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(libs_->shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<Glyph> glyphs(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs[i] = {info[i].codepoint, std::min<size_t>(info[i].cluster, utf8.size()),
                     float(pos[i].x_advance) / libs_->unitsPerEm};
    hb_buffer_destroy(buffer);
    // Right-to-left runs come back in visual order; the layout walks them in text order.
    if (count > 1 && glyphs.front().byte > glyphs.back().byte) std::reverse(glyphs.begin(), glyphs.end());
    return glyphs;
}

bool FontFace::rasterise(uint32_t id, float emX, float emY, Coverage& out) const {
    out = Coverage{};
    // Written as a negated condition so that NaN sizes are refused too.
    if (!(emX > 0 && emY > 0 && emX <= limits::kGlyphPixels && emY <= limits::kGlyphPixels)) return false;
    FT_Face face = libs_->face;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: an em of 12.5 pixels is passed as
    // 800.
    if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(emY * 64)), 72, 72) != 0)
        return false;
    if (FT_Load_Glyph(face, id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // A damaged glyph may claim any extent: its image is refused before it is rendered.
    FT_BBox box;
    // The control box also takes in the curves' control points, so it is never smaller than the
    // outline, and it is cheaper than the exact bounds.
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const auto pixels = [](FT_Pos from, FT_Pos to) { return (double(to) - double(from)) / 64; };
    if (pixels(box.xMin, box.xMax) > limits::kGlyphImage || pixels(box.yMin, box.yMax) > limits::kGlyphImage)
        return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = face->glyph->bitmap_left;
    // FreeType counts the top row upwards from the baseline: an image reaching 20 pixels above it
    // gets top -20.
    out.top = -face->glyph->bitmap_top;
    // A blank glyph such as a space counts as drawn, with no alpha bytes.
    if (out.width == 0 || out.height == 0) return true;
    out.alpha.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows may be padded, so they are stepped by pitch and packed to exactly `width` bytes
        // each.
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        std::copy(row, row + out.width, out.alpha.begin() + ptrdiff_t(y) * out.width);
    }
    return true;
}

}  // namespace bundle
