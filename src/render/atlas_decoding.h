// The atlases of a library being decoded, each on a worker thread of its own, from the moment
// this is made. The renderer makes one when it is given a library; the desktop start makes it
// as soon as the course is loaded, while the window and its GL context are still being made,
// and hands it over, so the pictures are ready sooner. A build without threads (the browser
// module) decodes each atlas when it is first taken.
#pragma once

#include <future>
#include <vector>

#include "engine/symbol.h"

namespace render {

class AtlasDecoding {
public:
    using Levels = engine::Result<std::vector<engine::Image>>;

    AtlasDecoding() = default;
    explicit AtlasDecoding(const engine::Library& library);

    size_t size() const { return decoding_.size(); }
    // Whether atlas `index` has been set decoding and not taken yet (an atlas without pixels
    // never is).
    bool pending(size_t index) const { return decoding_[index].valid(); }
    // Whether taking it would not wait.
    bool ready(size_t index) const;
    // Its mipmap levels, waiting for them if need be, or why there are none. Once only.
    Levels take(size_t index) { return decoding_[index].get(); }

private:
    std::vector<std::future<Levels>> decoding_;
};

}  // namespace render
