// Logic classes: the behaviour bound to a clip by its symbol's name.
//
// A logic class derives from Logic<Self>, fills its frame-action table in its constructor
// (`action(17, &Self::openFrame)`), registers pointer handlers from its actions, and may keep a
// few fields, which it reports through fields() for inspection. It reaches its own clip's
// children by name (child("exitt3")) and every other clip by its path from the root
// (at("timerr/delaytime")); a name that finds no clip gives a ClipRef that does nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content_needs.h"
#include "clip.h"

namespace engine {

class Engine;

struct ByteCount {
    size_t bytes = 0;
};
using FieldValue = std::variant<bool, double, std::string, ByteCount>;
struct Field {
    std::string name;
    FieldValue value;
};

class ClipLogic {
public:
    explicit ClipLogic(Clip& clip) : clip_(&clip) {}
    virtual ~ClipLogic() = default;
    // Called by the engine each time the clip enters `frame`.
    virtual void enterFrame(int frame) = 0;
    // Whether entering `frame` runs anything (which may change what is on screen).
    virtual bool actsOn(int /*frame*/) const { return true; }
    virtual std::vector<Field> fields() const { return {}; }

    Clip& clip() const { return *clip_; }
    Engine& engine() const;

protected:
    ClipRef self() const { return clip_; }
    ClipRef child(std::string_view name) const { return clip_->child(name); }
    // A path from the root clip: names separated by '/' or '>'.
    ClipRef at(std::string_view path) const;

private:
    Clip* clip_;
};

template <class Self>
class Logic : public ClipLogic {
public:
    using ClipLogic::ClipLogic;
    void enterFrame(int frame) override {
        if (hasAction(frame)) (static_cast<Self*>(this)->*actions_[size_t(frame)])();
    }
    bool hasAction(int frame) const { return frame > 0 && size_t(frame) < actions_.size() && actions_[size_t(frame)]; }
    bool actsOn(int frame) const override { return hasAction(frame); }

protected:
    using Action = void (Self::*)();
    void action(int frame, Action a) {
        if (frame <= 0) return;
        if (actions_.size() <= size_t(frame)) actions_.resize(size_t(frame) + 1, nullptr);
        actions_[size_t(frame)] = a;
    }
    // A handler with identity (this, name), so that wiring run again adds nothing.
    template <class Fn>
    void onPointer(ClipRef target, PointerKind kind, std::string name, Fn fn) {
        target.on(kind, this, std::move(name), [fn](const PointerEvent&) { fn(); });
    }

    // A hover toggle: the hand cursor shows over it, and the pointer coming in and going out
    // (by `goingOut`: pointer-leave or pointer-out) each tell it to play its own animation.
    void wireHoverToggle(ClipRef toggle, PointerKind goingOut) {
        toggle.setHandCursor(true);
        onPointer(toggle, PointerKind::Enter, "hoverIn", [toggle] { toggle.play(); });
        onPointer(toggle, goingOut, "hoverOut", [toggle] { toggle.play(); });
    }

private:
    // By frame number: entering a frame looks its action up at once.
    std::vector<Action> actions_;
};

// Binds logic classes to symbols by name; the engine asks it at every clip creation.
class LogicRegistry {
public:
    using Factory = std::function<std::unique_ptr<ClipLogic>(Clip&)>;
    void add(std::string symbol, Factory factory) { factories_[std::move(symbol)] = std::move(factory); }
    template <class T>
    void add(std::string symbol) {
        add(std::move(symbol), [](Clip& c) { return std::make_unique<T>(c); });
    }
    // A class that names its symbol (T::kSymbol), with what it states it needs of the content
    // (T::needs()), if it states anything.
    template <class T>
    void add() {
        const std::string symbol = T::kSymbol;
        if constexpr (requires { T::needs(); }) needs_[symbol] = T::needs();
        add<T>(symbol);
    }
    // Several classes that name their symbols, each as add<T>() binds it.
    template <class... Classes>
    void addEach() {
        (add<Classes>(), ...);
    }
    // A class bound to a symbol it does not name (one class serving several symbols), with
    // what that symbol must hold.
    template <class T>
    void add(std::string symbol, ContentNeeds needs) {
        needs_[symbol] = std::move(needs);
        add<T>(std::move(symbol));
    }
    // What a symbol without logic of its own must hold for the paths the logic reaches
    // through it.
    void addNeeds(ContentNeeds needs) {
        std::string symbol = needs.symbol;
        needs_[std::move(symbol)] = std::move(needs);
    }
    std::unique_ptr<ClipLogic> create(const std::string& symbol, Clip& clip) const;
    bool has(const std::string& symbol) const { return factories_.count(symbol) != 0; }
    // What the registered classes need of their symbols, by symbol.
    const std::map<std::string, ContentNeeds>& needs() const { return needs_; }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, ContentNeeds> needs_;
};

}  // namespace engine
