// Each target in this folder defines the libFuzzer entry point below. Built with clang's
// -fsanitize=fuzzer it is a fuzzer; linked with replay.cpp it runs given files once each,
// which is how the tests replay the corpus in every build.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
