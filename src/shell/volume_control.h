// The volume control: its slider `sc` sets the one global volume of all sound output.
//
// The volume follows thumb drags only (`changevol`): until the first drag all sound plays at
// full loudness, whatever the slider shows, and a value set without a drag changes nothing.
// The slider's value is used unchanged as the volume, so the content gives it the range 0 to 1.
#pragma once

#include <string_view>
#include <vector>

#include "engine/logic.h"
#include "engine/sound.h"

namespace shell {

class VolumeControl : public engine::Logic<VolumeControl> {
public:
    static constexpr const char* kSymbol = "Symbol179_72";
    static constexpr std::string_view kSlider = "sc";
    explicit VolumeControl(engine::Clip& clip);
    // The slider, on frame 1 where it is wired.
    static engine::ContentNeeds needs() {
        return {kSymbol, 0, {}, {{std::string(kSlider), 1, 1, engine::Symbol::Kind::Slider, "", false, {}}}};
    }
    std::vector<engine::Field> fields() const override;

private:
    void setUp();
    void changevol();

    engine::SoundTransform voltransform;
};

// The content's class, by which the bundle binds this logic.
class Symbol179_72 final : public VolumeControl { public: using VolumeControl::VolumeControl; };

}  // namespace shell
