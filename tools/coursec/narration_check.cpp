/*
 * Compares figures measured on encoded clips with the limits in the header and turns each breach
 * into a readable problem. The four checks share no state, change none of their input and can run
 * in any order; an empty list means nothing was found. Each carries on after a breach, so one run
 * reports on the whole input. Only the voice check works in stages: a speaker's clips are
 * condensed to one figure, then the figures of a lesson are compared in pairs.
 */
#include "narration_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace coursec {

namespace {

// The arguments go straight to snprintf, so strings must be passed as c_str(); text beyond 399
// characters is cut off.
engine::Problem problem(const char* fmt, auto... args) {
    char buf[400];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return {.what = buf};
}

// Sorts its own copy. An even count gives the upper middle value (100 and 200 give 200), and an
// empty list gives 0, which callers read as nothing found.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

Problems checkTiming(const std::vector<Placement>& placements, int frameRate) {
    Problems problems;
    for (const auto& p : placements) {
        const double end = p.start + p.seconds * frameRate;      // frame the sound ends on
        const double room = double(p.cue - p.start) / frameRate;
        // Ending exactly on the cue passes. At 25 frames a second, 2 s from frame 100 end on 150:
        // cue 149 is overrun, while cue 190 leaves 1.6 s, too much for a limit of 1.5.
        if (end > p.cue)
            problems.push_back(problem("%s (%s) lasts %.2f s, longer than its stretch of %.2f s (frames %d to %d)",
                                      p.what.c_str(), p.id.c_str(), p.seconds, room, p.start, p.cue));
        else if ((p.cue - end) / frameRate > p.endLimit)
            problems.push_back(problem("%s (%s) ends %.2f s before its cue frame %d; at most %.1f s of silence is allowed: give it more to say",
                                      p.what.c_str(), p.id.c_str(), (p.cue - end) / frameRate, p.cue, p.endLimit));
    }
    return problems;
}

VoiceFigure voiceFigure(const std::vector<AudioMeasures>& clips) {
    std::vector<double> f0, centroid, spectrum;
    size_t shapes = 0;
    for (const auto& c : clips) {
        if (c.medianF0 > 0) f0.push_back(c.medianF0);
        if (c.centroid > 0) centroid.push_back(c.centroid);
        if (c.spectrum.empty()) continue;
        if (spectrum.empty()) spectrum.assign(c.spectrum.size(), 0);
        // The first clip with a spectrum sets the number of bands; one with another count is left
        // out of both sum and divisor.
        if (c.spectrum.size() != spectrum.size()) continue;
        for (size_t b = 0; b < spectrum.size(); ++b) spectrum[b] += c.spectrum[b];
        ++shapes;
    }
    // Without any shapes the spectrum is empty, so nothing is divided by zero.
    for (double& d : spectrum) d /= double(shapes);
    return {median(f0), median(centroid), spectrum};
}

// A wide pitch gap cannot make up for similar spectra: 6 semitones and 1 dB give min(3, 0.5) =
// 0.5.
double VoiceDistance::margin() const { return std::min(semitones / kMinVoiceSemitones, spectrumDb / kMinSpectralDb); }

VoiceDistance voiceDistance(const VoiceFigure& a, const VoiceFigure& b) {
    return {semitones(a.medianF0, b.medianF0), spectralDistance(a.spectrum, b.spectrum)};
}

Problems checkVoicesApart(const std::vector<SpeakerVoice>& voices) {
    Problems problems;
    std::vector<VoiceFigure> figures;
    for (const auto& v : voices) figures.push_back(voiceFigure(v.clips));
    for (size_t i = 0; i < voices.size(); ++i) {
        const VoiceFigure& a = figures[i];
        if (a.medianF0 <= 0) {
            problems.push_back(problem("lesson %d: no pitch found in the voice of %s", voices[i].lesson, voices[i].speaker.c_str()));
            continue;
        }
        for (size_t k = i + 1; k < voices.size(); ++k) {
            const VoiceFigure& b = figures[k];
            // A speaker without pitch is reported once, on its own turn, and skipped in pairs.
            if (voices[k].lesson != voices[i].lesson || b.medianF0 <= 0) continue;
            const VoiceDistance d = voiceDistance(a, b);
            if (d.margin() < 1)
                problems.push_back(problem("lesson %d: %s and %s sound alike (median pitch %.0f and %.0f Hz, %.1f semitones apart where %.1f "
                                          "are needed; spectra %.2f dB apart where %.2f are needed): give one of them another voice",
                                          voices[i].lesson, voices[i].speaker.c_str(), voices[k].speaker.c_str(), a.medianF0, b.medianF0,
                                          d.semitones, kMinVoiceSemitones, d.spectrumDb, kMinSpectralDb));
        }
    }
    return problems;
}

Problems checkEnds(const std::vector<ClipEnd>& clips) {
    Problems problems;
    for (const auto& c : clips)
        if (c.endLevel > kMaxEndLevel)
            problems.push_back(problem("%s ends on a step of %.1f dBFS (at most %.0f): its end is cut off, not faded", c.id.c_str(), c.endLevel,
                                      kMaxEndLevel));
    return problems;
}

Problems checkLoudness(const std::vector<ClipLevel>& clips) {
    Problems problems;
    for (const auto& c : clips) {
        if (std::fabs(c.loudness - kTargetLufs) > kLoudnessTolerance)
            problems.push_back(problem("%s: loudness %.1f LUFS, outside the course's %.1f +- %.1f", c.id.c_str(), c.loudness, kTargetLufs,
                                      kLoudnessTolerance));
        // Tested apart from loudness, so one clip can give two problems.
        if (c.truePeak > kTruePeakCeiling)
            problems.push_back(problem("%s: true peak %.2f dBTP, above the ceiling of %.1f", c.id.c_str(), c.truePeak, kTruePeakCeiling));
    }
    return problems;
}

}  // namespace coursec
