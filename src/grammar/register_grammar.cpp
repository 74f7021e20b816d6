#include "grammar/register_grammar.h"

#include "engine/logic.h"
#include "grammar/sprite71_179.h"
#include "grammar/symbol131_97.h"
#include "grammar/topic_slides.h"
#include "grammar/topic_tabs.h"

namespace grammar {

namespace {
template <class... Classes>
void addNamed(engine::LogicRegistry& registry) {
    (registry.add<Classes>(), ...);
}
}  // namespace

void registerClasses(engine::LogicRegistry& registry) {
    registry.add<Symbol131_97>("Symbol131_97");
    registry.add<sprite71_179>("sprite71_179");

    // The tabs and their hover holders name their own symbols.
    addNamed<Symbol1copy2_153, Symbol2copy6_147, Symbol3copy5_164, Symbol4copy2_159, Symbol5copy2_174, Symbol6copy2_168,
             sprite268copy2_154, sprite302copy2_148, sprite311copy3_165, sprite344copy6_160, sprite353copy2_175,
             sprite344copy5_169>(registry);

    registry.add<stageg1_99>("stageg1_99");
    registry.add<stageg2_116>("stageg2_116");
    registry.add<stageg3_123>("stageg3_123");
    registry.add<stageg4_129>("stageg4_129");
    registry.add<stageg5_134>("stageg5_134");
    registry.add<stageg6_139>("stageg6_139");

    registry.add<Tween9_101>("Tween9_101");
    registry.add<Tween12_117>("Tween12_117");
    registry.add<Tween15_124>("Tween15_124");
    registry.add<Tween18_130>("Tween18_130");
    registry.add<Tween21_135>("Tween21_135");
    registry.add<Tween24_140>("Tween24_140");

    registry.add<l1_191>("l1_191");
    registry.add<l2_192>("l2_192");
    registry.add<l3_193>("l3_193");
    registry.add<l4_194>("l4_194");
    registry.add<l4p2_195>("l4p2_195");
    registry.add<l4p3_196>("l4p3_196");
    registry.add<l5_197>("l5_197");
    registry.add<l6_198>("l6_198");
}

}  // namespace grammar
