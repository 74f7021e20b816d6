// Read along over the whole compiled course: how far the lit word strays from the word heard.
//
//   read_along_gap [BUNDLE]
//
// For every narration with word timings, frame by frame as the engine draws it (24 a second),
// the span in which each word is lit against the span in which its timings say it sounds: the
// largest gap at either end, and any word never lit. Then the timings against the sound itself,
// decoded from the bundle: the largest distance between a clip's first word start and where its
// sound begins, between its last word end and where its sound ends, and the most a word's span
// reaches into a pause (a stretch of 120 ms or more quieter than a fiftieth of the clip's RMS).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bundle/bundle.h"
#include "engine/read_along.h"
#include "engine/sound.h"

namespace {

struct Worst {
    double ms = 0;
    std::string where;
    void see(double v, const std::string& w) {
        if (std::fabs(v) > std::fabs(ms)) { ms = v; where = w; }
    }
};

std::vector<float> decode(engine::SoundSource& s) {
    std::vector<float> mono(size_t(s.frames())), block(2 * 4096);
    for (int64_t at = 0; at < s.frames(); at += 4096) {
        const int n = int(std::min<int64_t>(4096, s.frames() - at));
        s.read(at, n, block.data());
        for (int i = 0; i < n; ++i) mono[size_t(at + i)] = block[size_t(2 * i)];
    }
    return mono;
}

}  // namespace

int main(int argc, char** argv) {
    auto loaded = bundle::load(argc > 1 ? argv[1] : COURSE_BUNDLE);
    if (!loaded) {
        std::fprintf(stderr, "read_along_gap: %s\n", loaded.problem().message().c_str());
        return 4;
    }
    const engine::Library& lib = *loaded.value();
    const int fps = lib.frameRate, frameMs = 1000 / fps;
    Worst litStart, litEnd, onset, offset, intoPause;
    size_t words = 0, neverLit = 0, clips = 0;
    std::string unlit;
    for (const auto& [id, sound] : lib.sounds) {
        if (!sound.words || !sound.source) continue;
        ++clips;
        const engine::WordTimings& t = *sound.words;
        // Lit spans, frame by frame: frame k sounds from sample k * 44100 / fps.
        const int64_t frames = sound.source->frames() * fps / engine::kSampleRate + 1;
        std::vector<std::vector<std::pair<int, int>>> lit(t.sentences.size());
        for (size_t s = 0; s < t.sentences.size(); ++s) lit[s].assign(t.sentences[s].words.size(), {-1, -1});
        for (int64_t k = 0; k < frames; ++k) {
            const int ms = int(k * engine::kSampleRate / fps * 1000 / engine::kSampleRate);
            const engine::ReadPoint p = engine::readPoint(t, ms, frameMs);
            if (p.sentence < 0 || p.word < 0) continue;
            auto& span = lit[size_t(p.sentence)][size_t(p.word)];
            if (span.first < 0) span.first = ms;
            span.second = ms + frameMs;
        }
        for (size_t s = 0; s < t.sentences.size(); ++s)
            for (size_t w = 0; w < t.sentences[s].words.size(); ++w) {
                const auto& word = t.sentences[s].words[w];
                const std::string where = id + " '" + t.sentences[s].text.substr(word.from, word.to - word.from) + "'";
                ++words;
                if (lit[s][w].first < 0) {
                    ++neverLit;
                    unlit += " " + where + " (" + std::to_string(word.end - word.start) + " ms)";
                    continue;
                }
                litStart.see(lit[s][w].first - word.start, where);
                litEnd.see(lit[s][w].second - word.end, where);
            }
        // The timings against the sound.
        const std::vector<float> mono = decode(*sound.source);
        double sum = 0;
        for (float v : mono) sum += double(v) * v;
        const double quiet = std::sqrt(sum / double(std::max<size_t>(1, mono.size()))) / 50;
        const size_t window = engine::kSampleRate / 100;
        std::vector<bool> loud;
        for (size_t at = 0; at + window <= mono.size(); at += window) {
            double e = 0;
            for (size_t i = at; i < at + window; ++i) e += double(mono[i]) * mono[i];
            loud.push_back(std::sqrt(e / double(window)) >= quiet);
        }
        size_t first = 0, last = loud.size();
        while (first < loud.size() && !loud[first]) ++first;
        while (last > first && !loud[last - 1]) --last;
        const auto& front = t.sentences.front().words.front();
        const auto& back = t.sentences.back().words.back();
        onset.see(front.start - double(first) * 10, id);
        offset.see(back.end - double(last) * 10, id);
        for (size_t a = first; a < last;) {
            if (loud[a]) { ++a; continue; }
            size_t b = a;
            while (b < last && !loud[b]) ++b;
            if ((b - a) * 10 >= 120) {
                const int from = int(a * 10), to = int(b * 10);
                for (const auto& sentence : t.sentences)
                    for (const auto& word : sentence.words) {
                        const int into = std::min(word.end, to) - std::max(word.start, from);
                        if (into > 0) intoPause.see(into, id + " '" + sentence.text.substr(word.from, word.to - word.from) + "' at " + std::to_string(from) + " ms");
                    }
            }
            a = b;
        }
    }
    std::printf("read along over %zu clips, %zu words (frames of %d ms):\n", clips, words, frameMs);
    std::printf("  lit start - timed start: largest %+.0f ms (%s)\n", litStart.ms, litStart.where.c_str());
    std::printf("  lit end - timed end:     largest %+.0f ms (%s)\n", litEnd.ms, litEnd.where.c_str());
    std::printf("  words never lit: %zu%s\n", neverLit, unlit.c_str());
    std::printf("  first word start - sound onset: largest %+.0f ms (%s)\n", onset.ms, onset.where.c_str());
    std::printf("  last word end - sound end:      largest %+.0f ms (%s)\n", offset.ms, offset.where.c_str());
    std::printf("  a word's span into a pause:     largest %.0f ms (%s)\n", intoPause.ms, intoPause.where.c_str());
    return 0;
}
