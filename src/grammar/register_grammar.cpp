/*
 * Hands the registry the content requirements of the clips without logic, then the logic classes
 * in groups. The class lists are written out by hand in the order of the table rows, so a new tab,
 * topic or track row also needs its classes added here.
 */
#include "grammar/register_grammar.h"

#include "engine/logic.h"
#include "grammar/grammar_tables.h"
#include "grammar/exit_holder.h"
#include "grammar/topic_board.h"
#include "grammar/topic_slides.h"
#include "grammar/topic_tabs.h"

namespace grammar {

void registerClasses(engine::LogicRegistry& registry) {
    // The temporary vector lives until the loop ends, so its elements can be moved out.
    for (engine::ContentNeeds& needs : pathNeeds()) registry.addNeeds(std::move(needs));
    registry.addEach<Symbol131_97, sprite71_179>();
    // The tabs and their hover holders, the topics' stages and decks, and the narration tracks.
    registry.addEach<Symbol1copy2_153, Symbol2copy6_147, Symbol3copy5_164, Symbol4copy2_159, Symbol5copy2_174,
                     Symbol6copy2_168, sprite268copy2_154, sprite302copy2_148, sprite311copy3_165, sprite344copy6_160,
                     sprite353copy2_175, sprite344copy5_169>();
    registry.addEach<stageg1_99, stageg2_116, stageg3_123, stageg4_129, stageg5_134, stageg6_139>();
    registry.addEach<Tween9_101, Tween12_117, Tween15_124, Tween18_130, Tween21_135, Tween24_140>();
    registry.addEach<l1_191, l2_192, l3_193, l4_194, l4p2_195, l4p3_196, l5_197, l6_198>();
}

}  // namespace grammar
