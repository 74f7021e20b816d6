// How deeply a JSON text nests its arrays and objects, found by one pass over the bytes, so
// that a manifest nested too deeply for the reader's recursion is refused before parsing.
#pragma once

#include <cstddef>
#include <string_view>

namespace bundle {

// Returns true when no value nests deeper than `limit`; otherwise false, with `at` the byte
// offset where the limit is passed. Brackets inside strings do not count.
bool nestsWithin(std::string_view json, int limit, size_t& at);

}  // namespace bundle
