// What a bundle's files may ask of memory and time. Every decoder checks the sizes a file
// states against these before it allocates for them; docs/bundle-format.md states them too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bundle::limits {

// Atlas images: each side at most this many pixels (a 4096 x 4096 RGBA atlas is 64 MB).
constexpr uint32_t kImageSide = 4096;
// ByteSpan of metadata (text, profiles) a PNG may carry in any one chunk.
constexpr size_t kPngChunkBytes = 1 << 20;

// Sounds: at most an hour at 44100 Hz, mono or stereo.
constexpr int64_t kSoundFrames = int64_t(44100) * 3600;

// Fonts: the file's size, the pixel size of an em a glyph is drawn at, and the side of the
// image a glyph may make (a damaged outline may reach anywhere).
constexpr size_t kFontBytes = size_t(32) << 20;
constexpr float kGlyphPixels = 1024;
constexpr double kGlyphImage = 2048;

// Word timings (voice/words.json): the file's size, and per sound its sentences, a sentence's
// bytes and its words.
constexpr size_t kWordsFileBytes = size_t(16) << 20;
constexpr size_t kTimedSentences = 4096;
constexpr size_t kSentenceBytes = 4096;
constexpr size_t kSentenceWords = 1024;

// The manifest: how deeply values may nest (how deeply symbols may place one another is the
// engine's own limit, engine::kMaxNesting).
constexpr int kManifestDepth = 64;

}  // namespace bundle::limits
