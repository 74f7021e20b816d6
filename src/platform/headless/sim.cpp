/*
 * Runs a line-based command language against a headless host, for scripted checks of a course.
 * Each line is split into a command name and its rest, the name is looked up in one static table,
 * and the entry's shape decides how the rest becomes arguments before a member handler gets them.
 * Handlers act on the engine through the shared host or driver, and queries print one line of
 * JSON. Problems travel back as values to the line runner, which prints them as an error object
 * and lets the script go on. Time moves only through the tick commands, so input given between two
 * ticks all falls at the same simulated moment.
 */
#include "sim.h"

#include <cmath>
#include <optional>
#include <iostream>
#include <sstream>

#include "bundle/audio.h"
#include "clip_state.h"
#include "engine/utf8.h"

namespace sim {

using json = nlohmann::ordered_json;

namespace {

using engine::Done;
using engine::Result;
using engine::Status;

// A command's problem: what its line's error answer says after "line N: ".
engine::Problem fault(std::string what) { return engine::Problem{.what = std::move(what)}; }

// The standard parsers signal a bad number by throwing; here it is an answer like any other.
Result<int> toInt(const std::string& s, const char* what) {
    // The parser stops at the first character it cannot use, so "12x" gives 12 with `used` at 2 of
    // 3 and falls through to the problem. Text without digits and numbers too large for an int
    // throw types derived from logic_error, so they get the same answer.
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (const std::logic_error&) {
    }
    return fault(std::string(what) + " must be a whole number, not '" + s + "'");
}

Result<double> toNumber(const std::string& s, const char* what) {
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        // As in toInt, the whole word must be used up: "1e3" is 1000, but "1,5" stops after the 1
        // and is refused.
        if (used == s.size()) return v;
    } catch (const std::logic_error&) {
    }
    return fault(std::string(what) + " must be a number, not '" + s + "'");
}

// The texts a clip shows on its current frame: a field's text, or its static texts.
json shownText(const engine::Clip& clip) {
    // A field answers with its text even when that is empty, so "" and null stay distinct: null
    // means that no text is placed on the current frame.
    if (const auto* field = clip.textField()) return field->text();
    std::string joined;
    bool any = false;
    for (const auto& p : clip.symbol().placements) {
        if (p.kind != engine::Placement::Kind::Text || !p.covers(clip.currentFrame())) continue;
        if (any) joined += '\n';
        joined += p.text.text;
        any = true;
    }
    return any ? json(joined) : json(nullptr);
}

// Depth first, each parent before its children, and the starting clip itself is not listed. A
// child that is no longer alive is skipped together with everything below it.
void collectPaths(const engine::Clip& clip, json& out) {
    for (const auto& child : clip.children()) {
        if (!child->alive()) continue;
        out.push_back(child->path());
        collectPaths(*child, out);
    }
}

}  // namespace

namespace {

// The value of a \uXXXX escape at `i`, or -1 when none stands there.
long escapeAt(const std::string& text, size_t i) {
    // An escape is six characters long; the length test comes first so that the reads after it
    // stay inside the text.
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    std::string hex = text.substr(i + 2, 4);
    // The digits are checked before the conversion because stoul would also take a sign, leading
    // blanks or an "0x" prefix, and would throw when it finds no digits.
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return -1;
    return long(std::stoul(hex, nullptr, 16));
}

}  // namespace

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        long c = escapeAt(text, i);
        if (c < 0) {
            out += text[i];
            continue;
        }
        // Five, not six: this leaves `i` on the last hex digit and the loop's own step moves past
        // it. The look for a second half at `i + 1` depends on that.
        i += 5;
        // A character beyond U+FFFF is written as a surrogate pair; a lone half becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF) {
            long low = escapeAt(text, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
        }
        engine::appendUtf8(out, char32_t(c));
    }
    return out;
}

Simulator::Simulator(const engine::Library& library, const engine::LogicRegistry& registry, std::ostream& out)
    : host_(library, registry), out_(out) {
    // No frame limit is given, so the kept sound grows with every tick until keeping is stopped.
    host_.keepAudio(true);  // for `audio`; a run that never asks for it can stop keeping it
    host_.start();
}

// Built once, on the first call, and shared by all simulators. The two counts are checked only for
// commands whose arguments are plain words; the other shapes enforce their own form. The usage
// text is also the error a user sees, so it has to change along with the handler.
const std::map<std::string, Simulator::Command>& Simulator::commands() {
    static const std::map<std::string, Command> table = {
        {"tick", {&Simulator::cmdTick, 0, 1, "tick [N]"}},
        {"tickuntil", {&Simulator::cmdTickUntil, 4, 4, "tickuntil PATH FIELD VALUE MAX", Shape::ValueMax}},
        {"click", {&Simulator::cmdClick, 1, 1, "click PATH"}},
        {"hover", {&Simulator::cmdHover, 1, 1, "hover PATH"}},
        {"unhover", {&Simulator::cmdUnhover, 0, 0, "unhover"}},
        {"point", {&Simulator::cmdPoint, 2, 2, "point X Y"}},
        {"down", {&Simulator::cmdDown, 0, 0, "down"}},
        {"up", {&Simulator::cmdUp, 0, 0, "up"}},
        {"key", {&Simulator::cmdKey, 1, 1, "key NAME|CHARACTER (names: tab, shift+tab, space, enter, ...)"}},
        {"ring", {&Simulator::cmdRing, 0, 0, "ring"}},
        {"focus", {&Simulator::cmdFocus, 1, 1, "focus PATH"}},
        {"type", {&Simulator::cmdType, 0, 1, "type TEXT", Shape::Rest}},
        {"drag", {&Simulator::cmdDrag, 2, 2, "drag PATH VALUE"}},
        {"activate", {&Simulator::cmdActivate, 0, 0, "activate"}},
        {"deactivate", {&Simulator::cmdDeactivate, 0, 0, "deactivate"}},
        {"permission", {&Simulator::cmdPermission, 1, 1, "permission granted|denied"}},
        {"mic", {&Simulator::cmdMic, 1, 1, "mic FILE.wav|silence|none"}},
        {"state", {&Simulator::cmdState, 1, 1, "state PATH"}},
        {"expect", {&Simulator::cmdExpect, 3, 3, "expect PATH FIELD VALUE", Shape::Value}},
        {"fields", {&Simulator::cmdFields, 1, 1, "fields PATH"}},
        {"tree", {&Simulator::cmdTree, 0, 1, "tree [PATH]"}},
        {"sound", {&Simulator::cmdSound, 0, 0, "sound"}},
        {"reading", {&Simulator::cmdReading, 0, 0, "reading"}},
        {"opened", {&Simulator::cmdOpened, 0, 0, "opened"}},
        {"exited", {&Simulator::cmdExited, 0, 0, "exited"}},
        {"audio", {&Simulator::cmdAudio, 1, 1, "audio FILE.wav"}},
        {"screenshot", {&Simulator::cmdScreenshot, 1, 3, "screenshot FILE.png [WIDTH HEIGHT]"}},
    };
    return table;
}

namespace {

// Runs of whitespace count as one separator, so no word is ever empty. joinPaths relies on that
// when it looks at the first and last character of each word.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Only spaces and tabs are removed; a text made of nothing else gives an empty string.
std::string trimmed(const std::string& text) {
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    return a == std::string::npos ? "" : text.substr(a, b - a + 1);
}

// A path written "a > b > c" with spaces is one argument: the words around each '>' join.
std::vector<std::string> joinPaths(const std::vector<std::string>& in) {
    std::vector<std::string> out;
    for (const std::string& w : in) {
        // "a > b" arrives as three words: ">" joins "a" to make "a>", and "b" joins because the
        // word before it now ends in ">", giving "a>b". A leading ">" has nothing before it and
        // starts a word of its own.
        bool joins = !out.empty() && (w.front() == '>' || out.back().back() == '>');
        if (joins) out.back() += w;
        else out.push_back(w);
    }
    return out;
}

}  // namespace

// Arguments by the command's shape: words (a comment may follow them), the rest of the line
// exactly as written (`type`), or a PATH and a FIELD followed by a VALUE that is the rest of
// the line, or all but its last word, which is MAX (`expect`, `tickuntil`). A value may hold
// spaces, '#' and '>'; `\uXXXX` escapes stand for any character.
Result<Simulator::Args> Simulator::arguments(const Command& cmd, const std::string& rest) {
    const engine::Problem usage = fault(std::string("usage: ") + cmd.usage);
    if (cmd.shape == Shape::Rest) return Args{rest};
    if (cmd.shape == Shape::Words) {
        Args args = joinPaths(words(rest.substr(0, rest.find('#'))));
        if (int(args.size()) < cmd.minArgs || int(args.size()) > cmd.maxArgs) return usage;
        return args;
    }
    // PATH FIELD VALUE [MAX]: the path may be written with spaces around '>'.
    std::string text = rest;
    Args head;
    // Reads words until a PATH and a FIELD are complete. In "a > b text > x" the first three words
    // join into "a>b", "text" becomes the field and ends the loop, and "> x" is left untouched as
    // the value.
    while (head.size() < 2) {
        text = trimmed(text);
        if (text.empty()) return usage;
        size_t end = text.find_first_of(" \t");
        std::string word = text.substr(0, end);
        text = end == std::string::npos ? "" : text.substr(end);
        bool joins = !head.empty() && head.size() == 1 && (word.front() == '>' || head.back().back() == '>');
        if (joins) head.back() += word;
        else head.push_back(word);
    }
    std::string value = trimmed(text);
    Args args = head;
    if (cmd.shape == Shape::ValueMax) {
        // MAX is the last word: "hello world 50" splits into "hello world" and "50". The value was
        // trimmed before, so the last blank always has a word after it; without a blank, either
        // VALUE or MAX is absent.
        size_t cut = value.find_last_of(" \t");
        if (cut == std::string::npos) return usage;
        args.push_back(unescape(trimmed(value.substr(0, cut))));
        args.push_back(value.substr(cut + 1));
    } else {
        args.push_back(unescape(value));
    }
    // Index 2 is VALUE in both shapes. To compare with an empty text a script writes "" with its
    // quotes, which is not empty here and which parseValue reads as a JSON string.
    if (args[2].empty()) return usage;
    return args;
}

bool Simulator::runLine(const std::string& rawLine, int lineNumber) {
    std::string line = rawLine;
    // getline leaves the carriage return of a CRLF line ending in place; kept, it would become
    // part of the last argument or of the typed text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank lines and comments succeed without printing anything.
    if (start == std::string::npos || line[start] == '#') return true;
    size_t nameEnd = line.find_first_of(" \t", start);
    std::string name = line.substr(start, nameEnd == std::string::npos ? std::string::npos : nameEnd - start);
    // The rest of the line after one separator, exactly as written.
    std::string rest = nameEnd == std::string::npos ? "" : line.substr(nameEnd + 1);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Both kinds of failure, a returned problem and an exception, end in one error line and false,
    // so the caller needs no handling of its own.
    try {
        Status done = runCommand(line, name, rest);
        if (done) return true;
        print(json{{"error", where + done.problem().message()}});
    } catch (const std::exception& e) {
        // Every line is answered: a fault of the simulator's own is reported, not fatal.
        print(json{{"error", where + "cannot be run: " + e.what()}});
    }
    return false;
}

Status Simulator::runCommand(const std::string& line, const std::string& name, const std::string& rest) {
    // Checked on the whole line before anything else, so later steps such as the length test in
    // cmdKey can trust the lead byte. The position is counted from 1 and includes any indentation.
    if (size_t bad = engine::firstInvalidUtf8(line); bad != std::string::npos)
        return fault("is not valid UTF-8 (byte " + std::to_string(bad + 1) + ")");
    auto it = commands().find(name);
    if (it == commands().end()) return fault("unknown command '" + name + "'");
    const Command& cmd = it->second;
    auto args = arguments(cmd, rest);
    if (!args) return args.problem();
    // Handlers get the raw rest next to the parsed arguments; `type` is the one that reads it.
    return (this->*cmd.handler)(args.value(), rest);
}

// Lets a caller learn before a run whether the sound has to be kept. Only the first word of a line
// counts, so "audio" in a comment or as an argument does not match.
bool Simulator::asksForAudio(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        if (words >> first && first == "audio") return true;
    }
    return false;
}

// A failed line does not stop the script; the result is the number of failed lines. Blank and
// comment lines are numbered too, so the numbers in errors match those of the script.
int Simulator::runScript(std::istream& in) {
    int errors = 0, number = 0;
    for (std::string line; std::getline(in, line);)
        if (!runLine(line, ++number)) ++errors;
    return errors;
}

// Texts are valid UTF-8 by the time they are printed; should one not be, it is printed with
// U+FFFD in its place rather than lost.
void Simulator::print(const json& j) {
    // An indent of -1 puts the whole object on one line. The flush lets a program reading the
    // output see each answer before it sends the next command.
    out_ << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

// Turns a failed lookup into a problem, so handlers can use the pointer once they have checked the
// result.
Result<engine::Clip*> Simulator::clipAt(const std::string& path) {
    engine::Clip* c = driver_.find(path);
    if (!c) return fault("no clip at '" + path + "'");
    return c;
}

json Simulator::state(const std::string& path) {
    engine::Clip* c = host_.engine().root();
    // Walks down from the root by name; after a name that is not found the pointer stays null for
    // the remaining ones. Unlike clipAt, this makes an absent clip a describable state rather than
    // an error.
    for (const auto& name : engine::Engine::pathNames(path)) c = c ? c->child(name) : nullptr;
    std::string shownPath;
    for (const auto& name : engine::Engine::pathNames(path)) shownPath += "/" + name;
    if (shownPath.empty()) shownPath = "/";
    json s = platform::headless::clipState(shownPath, c);
    // The fields below read from the clip, so an absent one keeps just what clipState gave it.
    if (!c) return s;
    const auto& t = c->tint();
    s["hand"] = c->handCursor();
    s["tint"] = {t.mul[0], t.mul[1], t.mul[2], t.mul[3], t.add[0], t.add[1], t.add[2], t.add[3]};
    s["text"] = shownText(*c);
    return s;
}

Result<json> Simulator::stateField(const std::string& path, const std::string& field) {
    json s = state(path);
    // For a field that is not in the state there are two answers: null when the clip does not
    // exist, so a script can wait for a clip to appear, and a problem when the clip exists, since
    // then the field name is wrong.
    if (!s.contains(field)) {
        if (s["exists"] == false) return json(nullptr);
        return fault("state has no field '" + field + "'");
    }
    return json(s[field]);
}

json Simulator::parseValue(const std::string& text) {
    // Parsed without exceptions; what is not JSON is taken as plain text. So 5 is a number, true a
    // boolean, hello a text, and a text field that shows 5 has to be compared with "5" in quotes.
    json v = json::parse(text, nullptr, false);
    return v.is_discarded() ? json(text) : v;
}

static bool sameValue(const json& a, const json& b) {
    // Lets 1 equal 1.0 and forgives tiny rounding. It applies to single numbers only: numbers
    // inside an array, such as the tint, are compared exactly.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-9;
    return a == b;
}

void Simulator::pointAt(engine::Point p) { host_.engine().pointerMove(p); }

Status Simulator::cmdTick(const Args& a, const std::string&) {
    auto n = a.empty() ? Result<int>(1) : toInt(a[0], "N");
    if (!n) return n.problem();
    if (n.value() < 0) return fault("N must not be negative");
    host_.tick(n.value());
    return Done{};
}

// A field the state does not have stops the ticking at once, as a mismatch at the end does.
Status Simulator::cmdTickUntil(const Args& a, const std::string&) {
    json want = parseValue(a[2]);
    auto max = toInt(a[3], "MAX");
    if (!max) return max.problem();
    std::optional<engine::Problem> unknownField;
    auto reached = [&] {
        auto got = stateField(a[0], a[1]);
        if (!got) unknownField = got.problem();
        // True ends the ticking, both when the value matches and when the field is unknown. That
        // is why `unknownField` is looked at before `met` below.
        return !got || sameValue(got.value(), want);
    };
    const bool met = driver_.tickUntil(reached, max.value()).has_value();
    if (unknownField) return *unknownField;
    if (met) return Done{};
    return fault("after " + std::to_string(max.value()) + " ticks " + a[0] + " " + a[1] + " is " +
                 stateField(a[0], a[1]).value().dump() + ", not " + want.dump());
}

// A click or a hover goes wherever the clip draws; hit testing decides what it reaches.
Status Simulator::cmdClick(const Args& a, const std::string&) {
    // The lookup comes first so that an absent clip and one that draws nothing get different
    // messages. Any other outcome of the click counts as success, so a script should check its
    // effect.
    if (auto c = clipAt(a[0]); !c) return c.problem();
    if (driver_.click(a[0]) == platform::headless::Click::DrawsNothing)
        return fault("clip at '" + a[0] + "' draws nothing to click");
    return Done{};
}

Status Simulator::cmdHover(const Args& a, const std::string&) {
    if (auto c = clipAt(a[0]); !c) return c.problem();
    if (driver_.hover(a[0]) == platform::headless::Click::DrawsNothing)
        return fault("clip at '" + a[0] + "' draws nothing to hover");
    return Done{};
}

// There is no separate leave event here: the pointer is moved to a point far off to the upper left
// instead.
Status Simulator::cmdUnhover(const Args&, const std::string&) { pointAt({-10000, -10000}); return Done{}; }

Status Simulator::cmdPoint(const Args& a, const std::string&) {
    auto x = toNumber(a[0], "X");
    if (!x) return x.problem();
    auto y = toNumber(a[1], "Y");
    if (!y) return y.problem();
    // Both numbers are parsed before the pointer moves, so a bad Y leaves it where it was.
    pointAt({float(x.value()), float(y.value())});
    return Done{};
}

// The press and the release carry no position; they happen wherever `point`, `hover` or another
// command last put the pointer.
Status Simulator::cmdDown(const Args&, const std::string&) { host_.engine().pointerDown(); return Done{}; }
Status Simulator::cmdUp(const Args&, const std::string&) { host_.engine().pointerUp(); return Done{}; }

Status Simulator::cmdKey(const Args& a, const std::string&) {
    static const std::map<std::string, engine::Key> names = {
        {"back", engine::Key::Back},           {"escape", engine::Key::Escape}, {"enter", engine::Key::Enter},
        {"backspace", engine::Key::Backspace}, {"delete", engine::Key::Delete}, {"left", engine::Key::Left},
        {"right", engine::Key::Right},         {"home", engine::Key::Home},     {"end", engine::Key::End},
        {"up", engine::Key::Up},               {"down", engine::Key::Down},     {"tab", engine::Key::Tab}};
    engine::KeyEvent event;
    std::string name = a[0];
    // The prefix is taken off only in front of a named key. "shift+a" stays whole and is refused
    // below as more than one character.
    if (name.rfind("shift+", 0) == 0 && names.count(name.substr(6))) {
        event.shift = true;
        name = name.substr(6);
    }
    if (auto it = names.find(name); it != names.end()) {
        event.key = it->second;
        host_.engine().keyDown(event);
        return Done{};
    }
    // The blank needs a name because splitting the line into words would drop it.
    std::string character = name == "space" ? " " : unescape(name);
    // One character: a key press that also types it, as a keyboard does.
    unsigned char lead = static_cast<unsigned char>(character[0]);
    // The first byte tells the length of a UTF-8 character: é is C3 A9, and C3 lies below E0, so
    // two bytes are expected. "ab" expects one byte, has two and is refused.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (character.size() != length) return fault("unknown key '" + a[0] + "'");
    event.key = engine::Key::Character;
    // Only an ASCII character is put in the key event; for others it is 0, and the full character
    // arrives through textInput.
    event.character = lead < 0x80 ? char32_t(lead) : 0;
    host_.engine().keyDown(event);
    host_.engine().textInput(character);
    return Done{};
}

// The control in the keyboard's focus ring and the ring's order on screen now.
Status Simulator::cmdRing(const Args&, const std::string&) {
    engine::Keyboard& k = host_.engine().keyboard();
    json order = json::array();
    for (engine::Clip* c : k.ringOrder()) order.push_back(c->path());
    engine::Clip* ringed = k.ringed();
    engine::Clip* focused = host_.engine().focused();
    print(json{{"ring", ringed ? json(ringed->path()) : json(nullptr)},
               {"focus", focused ? json(focused->path()) : json(nullptr)},
               {"order", order}});
    return Done{};
}

Status Simulator::cmdFocus(const Args& a, const std::string&) {
    auto c = clipAt(a[0]);
    if (!c) return c.problem();
    if (!c.value()->textField()) return fault("clip at '" + a[0] + "' is not a text field");
    host_.engine().focus(c.value());
    return Done{};
}

// Uses the raw rest of the line, so leading and trailing blanks and '#' are typed as written.
// `type` alone sends an empty text.
Status Simulator::cmdType(const Args&, const std::string& rest) {
    if (!host_.engine().focused()) return fault("no text field has the focus");
    host_.engine().textInput(unescape(rest));
    return Done{};
}

Status Simulator::cmdDrag(const Args& a, const std::string&) {
    auto c = clipAt(a[0]);
    if (!c) return c.problem();
    engine::Slider* s = c.value()->slider();
    if (!s) return fault("clip at '" + a[0] + "' is not a slider");
    auto value = toNumber(a[1], "VALUE");
    if (!value) return value.problem();
    engine::Matrix world = c.value()->worldMatrix();
    // The grab point is in the slider's own coordinates, at the thumb's current x and half way
    // down its hit area; the world matrix carries it to the stage. The move has to come before the
    // press, which has no position of its own.
    float y = s->def().thumbHit.y + s->def().thumbHit.h / 2;
    pointAt(world.apply({s->thumbX(), y}));
    host_.engine().pointerDown();
    double span = s->maximum() - s->minimum();
    // Maps the value linearly onto the track: with a range of 10 to 30 and a length of 200, 15
    // gives 5 / 20 * 200 = 50. An empty range would divide by zero, so it uses 0. A value outside
    // the range is not clamped here.
    float x = span == 0 ? 0 : float((value.value() - s->minimum()) / span * s->def().length);
    pointAt(world.apply({x, y}));
    host_.engine().pointerUp();
    return Done{};
}

Status Simulator::cmdActivate(const Args&, const std::string&) { host_.engine().activate(); return Done{}; }
Status Simulator::cmdDeactivate(const Args&, const std::string&) { host_.engine().deactivate(); return Done{}; }

Status Simulator::cmdPermission(const Args& a, const std::string&) {
    if (a[0] != "granted" && a[0] != "denied") return fault("usage: permission granted|denied");
    host_.services().permissionGranted = a[0] == "granted";
    return Done{};
}

Status Simulator::cmdMic(const Args& a, const std::string&) {
    using MicSource = platform::headless::Host::MicSource;
    // These two words are taken before any file name, so a file called "none" needs a path such as
    // "./none". When a file cannot be used, the microphone set before stays in place.
    if (a[0] == "none" || a[0] == "silence") {
        host_.setMicrophone(a[0] == "none" ? MicSource::None : MicSource::Silence);
        return Done{};
    }
    return host_.setMicrophoneFile(a[0]);
}

Status Simulator::cmdState(const Args& a, const std::string&) {
    // An absent clip is printed as a state as well, so this command does not fail on it, unlike
    // `fields`.
    print(state(a[0]));
    return Done{};
}

// Compares once, at the present tick, and does not advance the clock; `tickuntil` is the waiting
// form.
Status Simulator::cmdExpect(const Args& a, const std::string&) {
    json want = parseValue(a[2]);
    auto got = stateField(a[0], a[1]);
    if (!got) return got.problem();
    if (!sameValue(got.value(), want))
        return fault("expected " + a[0] + " " + a[1] + " " + want.dump() + ", got " + got.value().dump());
    return Done{};
}

Status Simulator::cmdFields(const Args& a, const std::string&) {
    auto c = clipAt(a[0]);
    if (!c) return c.problem();
    json fields = json::object();
    // A clip without logic prints an empty object rather than an error.
    if (c.value()->logic()) {
        for (const auto& f : c.value()->logic()->fields()) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // ByteCount is unwrapped to its plain number. Every other type a field can
                    // hold must convert to JSON by itself; a new one that does not needs its own
                    // branch here.
                    if constexpr (std::is_same_v<T, engine::ByteCount>) fields[f.name] = v.bytes;
                    else fields[f.name] = v;
                },
                f.value);
        }
    }
    print(fields);
    return Done{};
}

Status Simulator::cmdTree(const Args& a, const std::string&) {
    auto c = a.empty() ? Result<engine::Clip*>(host_.engine().root()) : clipAt(a[0]);
    if (!c) return c.problem();
    json paths = json::array();
    collectPaths(*c.value(), paths);
    print(json{{"paths", paths}});
    return Done{};
}

Status Simulator::cmdSound(const Args&, const std::string&) {
    json streams = json::array();
    // The nested braces matter: the JSON library makes an object of a list whose items are all
    // pairs starting with a string, and an array of anything else.
    for (const auto& [clip, frame] : host_.engine().soundingStreams()) streams.push_back({{"clip", clip}, {"frame", frame}});
    print(json{{"volume", host_.engine().mixer().transform().volume},
               {"streams", streams},
               {"generated", {{"playing", host_.engine().mixer().generatedPlaying()}}}});
    return Done{};
}

// The texts on screen that read along, each with what it shows and the part of it lit.
Status Simulator::cmdReading(const Args&, const std::string&) {
    json texts = json::array();
    for (const engine::DrawItem& item : host_.engine().displayList().items) {
        if (item.kind != engine::DrawItem::Kind::Text || item.placement->text.readAlong.mode == engine::ReadAlong::Mode::None) continue;
        const bool caption = item.placement->text.readAlong.mode == engine::ReadAlong::Mode::Caption;
        // A caption's text comes from the draw item, any other text from its placement; the lit
        // range is an offset into whichever was chosen.
        const std::string& shown = caption ? item.text : item.placement->text.text;
        // Both ends are cut to the text's length, and an end before the start gives an empty
        // range. With five bytes, 3 to 9 lights the last two, and 3 to 1 lights nothing.
        const size_t from = std::min(shown.size(), size_t(item.litFrom)), to = std::min(shown.size(), size_t(std::max(item.litFrom, item.litTo)));
        texts.push_back({{"text", shown}, {"lit", shown.substr(from, to - from)}});
    }
    print(json{{"reading", texts}, {"on", host_.engine().readAlong()}});
    return Done{};
}

Status Simulator::cmdOpened(const Args&, const std::string&) {
    // Printing does not clear the list, so a later call shows the earlier addresses again.
    print(json{{"urls", host_.services().openedUrls}});
    return Done{};
}

Status Simulator::cmdExited(const Args&, const std::string&) {
    const auto& code = host_.services().exitCode;
    // Null until there is an exit code, which keeps "not exited" apart from an exit with 0.
    print(json{{"exit", code ? json(*code) : json(nullptr)}});
    return Done{};
}

Status Simulator::cmdAudio(const Args& a, const std::string&) {
    // Writes all the sound kept so far, so a second call repeats what the first one wrote and adds
    // what came after.
    if (!bundle::writeWav(a[0], host_.audio(), 2, engine::kSampleRate)) return fault("cannot write " + a[0]);
    return Done{};
}

Status Simulator::cmdScreenshot(const Args& a, const std::string&) {
    if (!screenshot_) return fault("this build has no renderer for screenshots");
    // The table allows one to three arguments, so a width without a height has to be refused here.
    if (a.size() == 2) return fault("usage: screenshot FILE.png [WIDTH HEIGHT]");
    int w = 0, h = 0;
    if (a.size() == 3) {
        auto width = toInt(a[1], "WIDTH");
        if (!width) return width.problem();
        auto height = toInt(a[2], "HEIGHT");
        if (!height) return height.problem();
        w = width.value();
        h = height.value();
        if (w < 16 || h < 16 || w > 8192 || h > 8192) return fault("WIDTH and HEIGHT must lie between 16 and 8192");
    }
    // Without a size, 0 by 0 is passed on; the range check above applies only to a size that was
    // given.
    return screenshot_(host_.engine(), a[0], w, h);
}

}  // namespace sim
