// The GL textures of a library's atlases, each made when a frame first draws from it: a screen
// holds only the pages it shows (the course compiler packs pictures shown together on pages of
// their own). An atlas neither drawn nor shown for a while is let go and comes back, decoded
// again, when a frame draws from it once more. Needs a current GLES2 context throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/display_list.h"
#include "engine/symbol.h"

namespace render {

class AtlasTextures {
public:
    // Frames drawn that an atlas stays after it was last drawn from or shown: half a minute
    // of a screen that changes every frame at 24 a second. A screen that stays still draws
    // no frames, and what it shows stays.
    static constexpr int64_t kKeptFrames = 720;

    AtlasTextures() = default;
    ~AtlasTextures();
    AtlasTextures(const AtlasTextures&) = delete;
    AtlasTextures& operator=(const AtlasTextures&) = delete;

    // The atlases of `library`, none of them held yet.
    void attach(const engine::Library& library, std::function<void(const std::string&)> notice);
    // The texture of atlas `index`, decoded and uploaded first if it is not held; 0 when its
    // pixels cannot be had (said once through the notice).
    unsigned texture(size_t index);
    // Readies, ahead of its first draw, one atlas that `list` draws from and that is not held:
    // decodes its pixels at one call and hands them to the driver at the next, so that neither
    // step costs a frame both. False when every atlas of `list` is held already.
    bool prepareAhead(const engine::DisplayList& list);
    // Called once a frame with the list it drew: lets go of the atlases that no frame drew
    // from and that `list` does not show, for kKeptFrames frames.
    void frameDrawn(const engine::DisplayList& list);
    // How many atlases are held as textures now.
    size_t held() const;

private:
    struct Atlas {
        unsigned texture = 0;
        bool failed = false;  // its pixels could not be had: not tried again
        int64_t drawnAt = 0;  // the frame that last drew from it
    };
    int firstMissing(const engine::DisplayList& list) const;
    bool decode(size_t index);
    void upload(size_t index);
    void release(Atlas& atlas);

    const engine::Library* library_ = nullptr;
    std::function<void(const std::string&)> notice_;
    std::vector<Atlas> atlases_;
    int64_t frame_ = 0;
    // An atlas decoded ahead and not yet uploaded: its index (-1: none) and its levels.
    int decodedIndex_ = -1;
    std::vector<engine::Image> decoded_;
};

}  // namespace render
