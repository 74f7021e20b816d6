// What a logic class relies on in its symbol's content, stated once, from the class's own
// tables: registration records it beside the class, and the course compiler's check proves it
// on a compiled bundle, so the logic and the check cannot drift apart.
#pragma once

#include <string>
#include <vector>

#include "symbol.h"

namespace engine {

struct ContentNeeds {
    struct Label {
        std::string name;
        int frame;  // the frame it must stand on (0: any frame of the symbol)
    };
    struct Child {
        std::string instance;
        int from, to;                     // must stand, as one object, on all of these frames
        Symbol::Kind kind = Symbol::Kind::Clip;
        std::string symbol;               // the symbol it must be ("": any)
        bool appearsOn = false;           // created on `from` itself (the logic wires it there)
        std::vector<std::string> labels;  // labels its symbol must carry
    };

    std::string symbol;
    int frames = 0;  // the exact frame count the logic counts on (0: none)
    std::vector<Label> labels;
    std::vector<Child> children;
    // The fewest frames the symbol may have: the last frame the logic goes to or plays into,
    // where more frames after it do no harm (0: none).
    int leastFrames = 0;
};

// A need the content misses: the symbol at fault, the frame where known (0: none), the field
// of the symbol that misses it, and what is wrong.
struct UnmetNeed {
    std::string symbol;
    int frame = 0;
    std::string field;
    std::string what;
};

// Every need of `needs` that `library` misses; both the course compiler's check and the loader
// of a course prove the logic's needs with it.
std::vector<UnmetNeed> unmetNeeds(const Library& library, const ContentNeeds& needs);

// The child placements of `s` under an instance name.
std::vector<const Placement*> placementsNamed(const Symbol& s, const std::string& instance);
// The one placement among `candidates` that stands on every frame from..to; null, with the
// reason in `why`, if none does or more than one stands within that range (the child would be
// a new object).
const Placement* standingOne(const std::vector<const Placement*>& candidates, int from, int to, std::string& why);
const char* kindName(Symbol::Kind kind);

}  // namespace engine
