/*
 * Scans the text once with a single depth for both bracket kinds; they are never matched against
 * each other, so a true result does not mean well-formed JSON.
 */
#include "manifest_depth.h"

namespace bundle {

bool nestsWithin(std::string_view json, int limit, size_t& at) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" fails on its third bracket, offset 2.
            if (++depth > limit) {
                at = i;
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace bundle
