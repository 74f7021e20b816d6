// For the targets whose input is one file of a course bundle: the fuzz bundle's files, held in
// memory, with that file replaced by the fuzzer's bytes, and loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bundle/bundle.h"
#include "bundle/reader.h"

// A refusal must say why; anything else the loader answers is for the target to look at.
inline bundle::LoadResult loadWithInput(const bundle::MemoryReader& fixture, const std::string& name, const uint8_t* data, size_t size) {
    auto files = std::make_shared<bundle::MemoryReader>(fixture);
    files->add(name, bundle::Bytes(data, data + size));
    bundle::LoadResult loaded = bundle::load(files);
    if (!loaded && loaded.problem().message().empty()) __builtin_trap();
    return loaded;
}
