#include "shell/volume_control.h"

#include "engine/engine.h"

namespace shell {

Symbol179_72::Symbol179_72(engine::Clip& clip) : Logic(clip) { action(1, &Symbol179_72::setUp); }

void Symbol179_72::setUp() {
    voltransform = engine::SoundTransform{};
    if (engine::Slider* sc = child(kSlider).slider())
        sc->thumbDragHandlers().add(this, "changevol", [this] { changevol(); });
}

void Symbol179_72::changevol() {
    engine::Slider* sc = child(kSlider).slider();
    if (!sc) return;
    voltransform.volume = sc->value();
    engine().setSoundTransform(voltransform);
}

std::vector<engine::Field> Symbol179_72::fields() const {
    return {{"voltransform.volume", voltransform.volume}, {"voltransform.pan", voltransform.pan}};
}

}  // namespace shell
