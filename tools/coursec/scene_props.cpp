/*
 * Reads the table of scene props and turns a prop into SVG text for a given `h`. A prop's steps
 * are walked recursively: texts have their braces filled in, and repeats run their steps with a
 * scope of names that grows with each level. Reading draws every prop once as a trial and keeps
 * only those that pass, and the same code later draws them for real. Faults travel as exceptions
 * inside, and the two public entry points turn them into problems, so neither a bad prop nor a
 * failed drawing stops the caller.
 */
#include "scene_props.h"

#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>

#include "sources.h"

namespace coursec {

namespace {

using ojson = nlohmann::ordered_json;

// Why a prop cannot be drawn.
struct PropFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A name's value where a step is drawn: a whole number, or a text a cycle gives.
struct Value {
    long long number = 0;
    // Null for a number. Otherwise it borrows a text from the cycle list of the repeat being
    // drawn, so a Scope must not outlive that repeat.
    const std::string* text = nullptr;
};
using Scope = std::map<std::string, Value>;

// A digit may not come first, because factor() would read it as the start of a number.
bool isName(const std::string& s) {
    if (s.empty() || !(std::islower(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Whole-number arithmetic that wraps rather than overflows, so that no value of `h` is undefined.
long long wrapped(unsigned long long v) { return static_cast<long long>(v); }

// An expression worked out by recursive descent, in C's order: * / % before + -, before << >>.
class Expression {
public:
    // Both arguments are held by reference and must live until value() has returned.
    Expression(const std::string& text, const Scope& scope) : s_(text), scope_(scope) {}

    long long value() {
        const long long v = shifts();
        skipSpace();
        // The descent stops at the first thing it cannot use, so anything left over is a fault: "2
        // 3" is refused at the 3 instead of giving 2.
        if (at_ < s_.size()) fail("'" + s_.substr(at_, 1) + "' stands where an operator or the end belongs");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw PropFault("{" + s_ + "}: " + why); }
    void skipSpace() {
        while (at_ < s_.size() && s_[at_] == ' ') ++at_;
    }
    bool take(const char* op) {
        skipSpace();
        const std::string o(op);
        // At the end of the text the compare sees an empty piece and fails, so no separate check
        // of the end is needed.
        if (s_.compare(at_, o.size(), o) != 0) return false;
        at_ += o.size();
        return true;
    }

    // The loosest level, and so the entry for a whole expression or a bracket. "1 + 2 << 3" first
    // sums to 3 and then shifts to 24.
    long long shifts() {
        long long v = sums();
        for (;;) {
            if (take(">>")) v = shifted(v, sums(), false);
            else if (take("<<")) v = shifted(v, sums(), true);
            else return v;
        }
    }
    static long long shifted(long long v, long long by, bool left) {
        // A shift by a negative count or by the full width is undefined in C++, so counts outside
        // 0 to 62 give 0.
        if (by < 0 || by > 62) return 0;
        return left ? wrapped(static_cast<unsigned long long>(v) << by) : v >> by;
    }
    // The loop takes operators from left to right: "10 - 3 - 2" is 7 and then 5.
    long long sums() {
        long long v = products();
        for (;;) {
            if (take("+")) v = wrapped(static_cast<unsigned long long>(v) + static_cast<unsigned long long>(products()));
            else if (take("-")) v = wrapped(static_cast<unsigned long long>(v) - static_cast<unsigned long long>(products()));
            else return v;
        }
    }
    // Division drops the fraction towards zero and % takes the sign of its left side, so "-7 % 3"
    // is -1. The divisor is above 0, which rules out both division by zero and the overflow of the
    // smallest number divided by -1.
    long long products() {
        long long v = factor();
        for (;;) {
            if (take("*")) v = wrapped(static_cast<unsigned long long>(v) * static_cast<unsigned long long>(factor()));
            else if (take("/")) v /= divisor("/");
            else if (take("%")) v %= divisor("%");
            else return v;
        }
    }
    // The right side of / and %: a whole number above 0, written as such.
    long long divisor(const char* op) {
        // Only digits are read, so a name or a bracket after / or % is refused even when its value
        // would do. The check can then be made once, whatever `h` turns out to be.
        skipSpace();
        const size_t from = at_;
        long long d = 0;
        while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) d = d * 10 + (s_[at_++] - '0');
        if (at_ == from || d <= 0 || d > 1000000000) fail(std::string("the right side of ") + op + " must be a whole number from 1 to 10^9");
        return d;
    }
    long long factor() {
        skipSpace();
        // Calls factor() again, so the minus binds tighter than * and may be repeated: "--3" is 3.
        // Negating as unsigned wraps for the smallest number.
        if (take("-")) return wrapped(0ull - static_cast<unsigned long long>(factor()));
        if (take("(")) {
            const long long v = shifts();
            if (!take(")")) fail("a '(' without its ')'");
            return v;
        }
        const size_t from = at_;
        if (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
            long long v = 0;
            while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
                // Tested before each further digit is added, so `v` stops growing long before it
                // could overflow.
                if (v > 1000000000) fail("a number above 10^9");
                v = v * 10 + (s_[at_++] - '0');
            }
            return v;
        }
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_')) ++at_;
        // The scan also takes capitals, which no name in scope may have, so that the fault below
        // shows the whole word.
        const std::string name = s_.substr(from, at_ - from);
        if (name.empty()) fail(at_ < s_.size() ? "'" + s_.substr(at_, 1) + "' stands where a number belongs" : "a number is missing at the end");
        auto it = scope_.find(name);
        if (it == scope_.end()) fail("no '" + name + "' here");
        // A cycle's text can stand only alone between braces, where filled() puts it in; it cannot
        // take part in arithmetic.
        if (it->second.text) fail("'" + name + "' is a text, not a number");
        return it->second.number;
    }

    const std::string& s_;
    const Scope& scope_;
    size_t at_ = 0;
};

// An SVG fragment with its {EXPRESSION}s (or {CYCLE NAME}s) replaced by their values.
std::string filled(const std::string& svg, const Scope& scope) {
    // Copies the text up to each '{', then the value, and goes on after the '}'. With i at 2,
    // "x='{i * 10}'" becomes "x='20'".
    std::string out;
    for (size_t at = 0;;) {
        const size_t open = svg.find('{', at), stray = svg.find('}', at);
        // npos is larger than any position, so a '}' with no '{' left after it is caught here as
        // well. Braces therefore cannot appear as plain characters in a fragment.
        if (stray < open) throw PropFault("a '}' without its '{' in " + svg);
        if (open == std::string::npos) return out + svg.substr(at);
        const size_t close = svg.find('}', open);
        if (close == std::string::npos) throw PropFault("a '{' without its '}' in " + svg);
        out += svg.substr(at, open - at);
        const std::string inner = trim(svg.substr(open + 1, close - open - 1));
        // Only texts are taken straight from the scope; a lone number name such as {i} goes
        // through Expression like the rest.
        if (auto it = scope.find(inner); it != scope.end() && it->second.text) out += *it->second.text;
        else out += std::to_string(Expression(inner, scope).value());
        at = close + 1;
    }
}

long long numberOf(const ojson& v, const Scope& scope, const char* what) {
    // A number with a fraction, such as 2.5, is not an integer to the JSON library and ends at the
    // fault below.
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_string()) return Expression(v.get<std::string>(), scope).value();
    throw PropFault(std::string(what) + " must be a whole number or an expression");
}

// Returns its own argument, so a caller passing a temporary must copy the result within the same
// statement, as the "as" name is.
const std::string& nameIn(const std::string& key, const char* what) {
    if (!isName(key)) throw PropFault(std::string(what) + " '" + key + "' must be a name of a-z 0-9 _");
    return key;
}

// Draws `steps` onto `out`. `trial`, as the file is checked, takes every repeat once whatever
// its count, so that every step is checked with every name it can see.
void drawSteps(const ojson& steps, const Scope& scope, bool trial, std::string& out) {
    if (!steps.is_array()) throw PropFault("\"draw\" must be a list of steps");
    for (const auto& step : steps) {
        if (step.is_string()) {
            out += filled(step.get<std::string>(), scope);
            continue;
        }
        if (!step.is_object() || !step.contains("repeat") || !step.contains("draw"))
            throw PropFault("a step is an SVG text or a repeat with \"repeat\" and \"draw\"");
        // Unknown keys are refused so that a misspelt "let" or "cycle" is reported and not
        // silently ignored.
        for (const auto& [key, value] : step.items())
            if (key != "repeat" && key != "as" && key != "let" && key != "cycle" && key != "draw") throw PropFault("a repeat has no \"" + key + "\"");
        // Worked out in the outer scope: a count can use the index of an enclosing repeat but not
        // its own names.
        const long long count = numberOf(step["repeat"], scope, "\"repeat\"");
        // The trial skips this check because its names stand at 0 or at their first values, where
        // a count may be out of range that is fine in a real drawing.
        if (!trial && (count < 0 || count > kMostPropRepeats))
            throw PropFault("a repeat of " + std::to_string(count) + " passes: it takes 0 to " + std::to_string(kMostPropRepeats));
        // A nested repeat without "as" also counts with i and hides the outer one within its
        // steps.
        const std::string index = nameIn(step.value("as", std::string("i")), "\"as\"");
        const ojson& lets = step.contains("let") ? step["let"] : ojson::object();
        const ojson& cycles = step.contains("cycle") ? step["cycle"] : ojson::object();
        if (!lets.is_object() || !cycles.is_object()) throw PropFault("\"let\" and \"cycle\" must be objects");
        for (long long pass = 0, passes = trial ? 1 : count; pass < passes; ++pass) {
            // A fresh copy for every pass, so names set in one pass reach neither the next pass
            // nor the steps after the repeat.
            Scope inner = scope;
            inner[index] = {pass, nullptr};
            for (const auto& [name, list] : cycles.items()) {
                if (!list.is_array() || list.empty() || !list[0].is_string())
                    throw PropFault("cycle '" + name + "' must be a list of texts");
                // The list starts over when it runs out: with three texts, pass 4 takes item 1,
                // the second.
                const ojson& item = list[size_t(pass) % list.size()];
                if (!item.is_string()) throw PropFault("cycle '" + name + "' must be a list of texts");
                inner[nameIn(name, "a cycle")] = {0, item.get_ptr<const std::string*>()};
            }
            // Runs after the index and cycles are set, in the order the file gives, since
            // ordered_json keeps it. A let can therefore use the index and any let written above
            // it.
            for (const auto& [name, expression] : lets.items()) inner[nameIn(name, "a let")] = {numberOf(expression, inner, "a let"), nullptr};
            drawSteps(step["draw"], inner, trial, out);
        }
    }
}

std::string drawn(const SceneProp& prop, unsigned h, bool trial) {
    std::string out;
    // Drawing starts with `h` as the only name in scope.
    drawSteps(prop.draw, {{"h", {h, nullptr}}}, trial, out);
    return out;
}

PropLayer layerNamed(const std::string& name) {
    if (name == "ground") return PropLayer::ground;
    if (name == "far") return PropLayer::far;
    if (name == "window") return PropLayer::window;
    throw PropFault("layer '" + name + "' is none of ground, far, window");
}

}  // namespace

// The pointer leads into `props` and holds only as long as that list is not changed.
const SceneProp* SceneProps::prop(const std::string& name) const {
    for (const auto& p : props)
        if (p.name == name) return &p;
    return nullptr;
}

const std::string* SceneProps::groundColour(const std::string& name) const {
    for (const auto& [ground, colour] : grounds)
        if (ground == name) return &colour;
    return nullptr;
}

std::string SceneProps::groundNames() const {
    std::string out;
    for (const auto& [ground, colour] : grounds) out += (out.empty() ? "" : ", ") + ground;
    return out;
}

SceneProps readSceneProps(const std::string& file, Problems& problems) {
    SceneProps out;
    auto problem = [&](const std::string& what) { problems.push_back({.file = file, .what = what}); };
    std::ifstream in(file);
    if (!in) {
        problem("the table of scene props is missing");
        return out;
    }
    ojson j;
    try {
        // The arguments after the stream are no callback, exceptions on, and comments in the JSON
        // allowed.
        j = ojson::parse(in, nullptr, true, true);
    } catch (const std::exception& e) {
        problem(e.what());
        return out;
    }
    if (!j.is_object() || !j.contains("grounds") || !j["grounds"].is_object() || !j.contains("props") || !j["props"].is_object()) {
        problem("needs a \"grounds\" object (name: colour) and a \"props\" object (name: prop)");
        return out;
    }
    for (const auto& [name, colour] : j["grounds"].items()) {
        // A bad colour costs only its own ground; the others are still read.
        if (!colour.is_string()) problem("ground '" + name + "': its colour must be a text");
        else out.grounds.push_back({name, colour.get<std::string>()});
    }
    for (const auto& [name, p] : j["props"].items()) {
        // The try stands inside the loop so that one faulty prop is reported and the next ones are
        // still read. It also catches the JSON library's own exceptions, such as for a "layer"
        // that is not a text.
        try {
            for (char c : name)
                if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
                    throw PropFault("prop names use a-z 0-9 - only");
            if (!p.is_object() || !p.contains("draw")) throw PropFault("a prop needs \"draw\"");
            SceneProp prop{name, layerNamed(p.value("layer", std::string("ground"))), p["draw"]};
            // Drawn for the check alone and the result dropped. A fault throws past the push_back
            // below, so a prop that fails the trial never enters the list.
            drawn(prop, 0, true);
            out.props.push_back(std::move(prop));
        } catch (const std::exception& e) {
            problem("prop '" + name + "': " + e.what());
        }
    }
    return out;
}

// Any fault while drawing gives an empty text, never a half-drawn prop, together with a problem
// under `where`.
std::string drawProp(const SceneProp& prop, unsigned h, const std::string& where, Problems& problems) {
    try {
        return drawn(prop, h, false);
    } catch (const std::exception& e) {
        problems.push_back({.file = where, .what = "prop '" + prop.name + "': " + e.what()});
        return {};
    }
}

}  // namespace coursec
