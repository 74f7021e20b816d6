// A bundle may lay its course out more than once (manifest.json, and manifest-NAME.json for the
// screens of another size, sharing its files): `coursec --check` proves every rule on each.
#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace coursec {

// manifest.json first, then every manifest-NAME.json of the folder, by name.
std::vector<std::string> bundleManifests(const std::string& folder);

// Loads the bundle as `manifest` lays it out and checks it.
engine::Result<std::vector<Finding>> checkBundle(const std::string& folder, const std::string& manifest);

}  // namespace coursec
