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

}  // namespace engine
