/*
 * Turns an atlas's level files into a chain of images, largest first, handed out as an engine
 * ImageSource. Construction reads nothing: decode fetches the files on each call, and ready only
 * asks the reader whether one is still pending. The first file that fails to read, decode or match
 * its expected size ends decode with a Problem locating it.
 */
#include "atlas.h"

#include "image.h"

namespace bundle {

namespace {

// Clearing the lowest set bit of a power of two leaves zero: 8 & 7 is 0, but 6 & 5 is 4.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class AtlasPixels : public engine::ImageSource {
public:
    AtlasPixels(std::shared_ptr<const AssetReader> reader, engine::AtlasAsset atlas)
        : reader_(std::move(reader)), atlas_(std::move(atlas)) {}

    engine::Result<std::vector<engine::Image>> decode() const override {
        const bool mipmapped = isPowerOfTwo(atlas_.width) && isPowerOfTwo(atlas_.height);
        // Other sizes use level 0 alone, whatever the atlas's count; a count of 0 still reads one
        // file.
        const int stored = mipmapped ? std::max(1, atlas_.levels) : 1;
        std::vector<engine::Image> levels;
        for (int level = 0; level < stored; ++level) {
            const std::string name = atlas_.levelFile(level);
            auto bytes = reader_->read(name);
            if (!bytes) return engine::Problem{reader_->where(name), "", "", bytes.problem().what};
            auto image = decodePng(bytes.value());
            if (!image) return engine::Problem{reader_->where(name), "", "", image.problem().what};
            // Sides halve rounding down, never below 1: level 7 of a 256 x 64 atlas must be 2 x 1.
            const int w = std::max(1, atlas_.width >> level), h = std::max(1, atlas_.height >> level);
            if (image.value().width != w || image.value().height != h)
                return engine::Problem{reader_->where(name), "", "",
                                       "mipmap level " + std::to_string(level) + " must be " + std::to_string(w) +
                                           " x " + std::to_string(h) + " pixels"};
            levels.push_back(std::move(image.value()));
        }
        while (mipmapped && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(halve(levels.back()));
        return levels;
    }

    bool ready() const override {
        for (int level = 0; level < std::max(1, atlas_.levels); ++level)
            if (reader_->pending(atlas_.levelFile(level))) return false;
        return true;
    }

private:
    std::shared_ptr<const AssetReader> reader_;
    engine::AtlasAsset atlas_;
};

}  // namespace

std::shared_ptr<const engine::ImageSource> atlasPixels(std::shared_ptr<const AssetReader> reader,
                                                       const engine::AtlasAsset& atlas) {
    return std::make_shared<AtlasPixels>(std::move(reader), atlas);
}

}  // namespace bundle
