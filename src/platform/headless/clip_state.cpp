/*
 * Describes a clip as JSON in the order the fields are set, which ordered_json keeps; a null clip
 * yields only its path and a false "exists".
 */
#include "clip_state.h"

namespace platform::headless {

nlohmann::ordered_json clipState(const std::string& path, const engine::Clip* clip) {
    nlohmann::ordered_json state{{"path", path}, {"exists", clip != nullptr}};
    if (!clip) return state;
    state["frame"] = clip->currentFrame();
    state["label"] = clip->currentLabel();
    state["playing"] = clip->playing();
    state["visible"] = clip->visible();
    return state;
}

}  // namespace platform::headless
