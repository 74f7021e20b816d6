/*
 * Copies the slider's value into the engine's sound transform, from a drag handler attached on
 * frame 1.
 */
#include "shell/volume_control.h"

#include "engine/engine.h"

namespace shell {

VolumeControl::VolumeControl(engine::Clip& clip) : Logic(clip) { action(1, &VolumeControl::setUp); }

void VolumeControl::setUp() {
    // Resets only the kept copy; the engine's volume stays as it is until changevol runs.
    voltransform = engine::SoundTransform{};
    if (engine::Slider* sc = child(kSlider).slider())
        sc->thumbDragHandlers().add(this, "changevol", [this] { changevol(); });
}

void VolumeControl::changevol() {
    // Looked up again at each drag; with no slider the volume stays unchanged.
    engine::Slider* sc = child(kSlider).slider();
    if (!sc) return;
    voltransform.volume = sc->value();
    engine().setSoundTransform(voltransform);
}

std::vector<engine::Field> VolumeControl::fields() const {
    return {{"voltransform.volume", voltransform.volume}, {"voltransform.pan", voltransform.pan}};
}

}  // namespace shell
