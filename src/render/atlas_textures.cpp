#include "atlas_textures.h"

#include <GLES2/gl2.h>

namespace render {

AtlasTextures::~AtlasTextures() {
    for (Atlas& atlas : atlases_) release(atlas);
}

void AtlasTextures::attach(const engine::Library& library, std::function<void(const std::string&)> notice) {
    for (Atlas& atlas : atlases_) release(atlas);
    library_ = &library;
    notice_ = std::move(notice);
    atlases_.assign(library.atlases.size(), Atlas{});
    decodedIndex_ = -1;
    decoded_ = std::vector<engine::Image>();
}

unsigned AtlasTextures::texture(size_t index) {
    Atlas& atlas = atlases_[index];
    if (!atlas.texture && !atlas.failed) upload(index);
    atlas.drawnAt = frame_;
    return atlas.texture;
}

bool AtlasTextures::prepareAhead(const engine::DisplayList& list) {
    const int index = decodedIndex_ >= 0 ? decodedIndex_ : firstMissing(list);
    if (index < 0) return false;
    if (decodedIndex_ == index) upload(size_t(index));
    else if (decode(size_t(index))) decodedIndex_ = index;
    atlases_[size_t(index)].drawnAt = frame_;  // readied for a frame to come: kept as if drawn
    return true;
}

// The first atlas `list` draws from that is neither held nor failed and whose files have come;
// -1 when there is none.
int AtlasTextures::firstMissing(const engine::DisplayList& list) const {
    for (const engine::DrawItem& item : list.items) {
        if (item.kind != engine::DrawItem::Kind::Bitmap || !item.placement) continue;
        auto it = library_->bitmaps.find(item.placement->bitmap.id);
        if (it == library_->bitmaps.end() || it->second.atlas < 0 || size_t(it->second.atlas) >= atlases_.size()) continue;
        const Atlas& atlas = atlases_[size_t(it->second.atlas)];
        // An atlas whose files are still on their way is readied once they have come.
        const auto& pixels = library_->atlases[size_t(it->second.atlas)].pixels;
        if (!atlas.texture && !atlas.failed && (!pixels || pixels->ready())) return it->second.atlas;
    }
    return -1;
}

// Decodes the atlas's levels into decoded_; false (said once through the notice) when its
// pixels cannot be had.
bool AtlasTextures::decode(size_t index) {
    const engine::AtlasAsset& asset = library_->atlases[index];
    auto levels = asset.pixels ? asset.pixels->decode()
                               : engine::Result<std::vector<engine::Image>>(engine::Problem{asset.file, "", "", "no pixels were handed to the renderer"});
    if (!levels) {
        atlases_[index].failed = true;
        if (notice_) notice_(levels.problem().message() + "; its pictures are not drawn");
        return false;
    }
    decoded_ = std::move(levels.value());
    return true;
}

// Hands the atlas's levels (decoded ahead, or now) to the driver, each freed as soon as it
// holds it.
void AtlasTextures::upload(size_t index) {
    if (decodedIndex_ != int(index) && !decode(index)) return;
    decodedIndex_ = -1;
    Atlas& atlas = atlases_[index];
    glGenTextures(1, &atlas.texture);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The filter comes first: a driver that keeps texture memory of its own sizes it by the
    // filter when the first level arrives, and one told nothing may store level 0 alone and
    // then the whole chain beside it.
    const bool mip = decoded_.size() > 1;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    for (size_t level = 0; level < decoded_.size(); ++level) {
        engine::Image& image = decoded_[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        // Assigning {} would empty the vector but keep its room; a moved-in empty one frees it.
        image.rgba = std::vector<unsigned char>();
    }
    decoded_ = std::vector<engine::Image>();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void AtlasTextures::frameDrawn(const engine::DisplayList& list) {
    ++frame_;
    if (frame_ % kKeptFrames != 0) return;
    // A picture the canvas still shows is not drawn again until something over it changes:
    // what the list shows counts as drawn.
    for (const engine::DrawItem& item : list.items) {
        if (item.kind != engine::DrawItem::Kind::Bitmap || !item.placement) continue;
        auto it = library_->bitmaps.find(item.placement->bitmap.id);
        if (it != library_->bitmaps.end() && it->second.atlas >= 0 && size_t(it->second.atlas) < atlases_.size())
            atlases_[size_t(it->second.atlas)].drawnAt = frame_;
    }
    for (Atlas& atlas : atlases_)
        if (frame_ - atlas.drawnAt >= kKeptFrames) release(atlas);
}

size_t AtlasTextures::held() const {
    size_t n = 0;
    for (const Atlas& atlas : atlases_) n += atlas.texture != 0;
    return n;
}

void AtlasTextures::release(Atlas& atlas) {
    if (atlas.texture) glDeleteTextures(1, &atlas.texture);
    atlas.texture = 0;
}

}  // namespace render
