// The one way library code reports failure: a result that holds either a value or a problem
// naming where it lies (the file, the symbol and the field, as far as they are known) and what
// is wrong. Libraries never print; the programs write problems out.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Problem {
    std::string file, symbol, field, what;

    // "FILE: symbol 'S': field 'F': WHAT", leaving out the parts that are not known.
    std::string message() const {
        std::string m;
        if (!file.empty()) m += file + ": ";
        if (!symbol.empty()) m += "symbol '" + symbol + "': ";
        if (!field.empty()) m += "field '" + field + "': ";
        return m + what;
    }
};

template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Problem problem) : state_(std::move(problem)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const Problem& problem() const { return std::get<1>(state_); }

private:
    std::variant<T, Problem> state_;
};

// For a step that yields nothing but may fail: `return Done{};` or a problem.
struct Done {};
using Status = Result<Done>;

}  // namespace engine
