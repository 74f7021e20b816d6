#include "atlas_decoding.h"

#include <chrono>

namespace render {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kDecodePolicy = std::launch::deferred;
#else
constexpr std::launch kDecodePolicy = std::launch::async;
#endif

}  // namespace

AtlasDecoding::AtlasDecoding(const engine::Library& library) {
    for (const engine::AtlasAsset& atlas : library.atlases) {
        if (!atlas.pixels) {
            decoding_.emplace_back();
            continue;
        }
        // The source is shared, so the decoding needs nothing of the library while it runs.
        decoding_.push_back(std::async(kDecodePolicy, [pixels = atlas.pixels] { return pixels->decode(); }));
    }
}

bool AtlasDecoding::ready(size_t index) const {
    // A deferred decoding reports itself deferred, never ready: it runs when taken.
    return pending(index) && decoding_[index].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace render
