// The volume control: its slider `sc` sets the one global volume of all sound output.
//
// The volume follows thumb drags only (`changevol`): until the first drag all sound plays at
// full loudness, whatever the slider shows, and a value set without a drag changes nothing.
// The slider's value is used unchanged as the volume, so the content gives it the range 0 to 1.
#pragma once

#include <vector>

#include "engine/logic.h"
#include "engine/sound.h"

namespace shell {

class Symbol179_72 : public engine::Logic<Symbol179_72> {
public:
    static constexpr const char* kSymbol = "Symbol179_72";
    explicit Symbol179_72(engine::Clip& clip);
    std::vector<engine::Field> fields() const override;

private:
    void setUp();
    void changevol();

    engine::SoundTransform voltransform;
};

}  // namespace shell
