#include <gtest/gtest.h>

#include <cmath>

#include "audio.h"
#include "narration_check.h"

using namespace coursec;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// A voiced fixture: a harmonic series on `f0` whose harmonics fall off by `tilt` each, with a
// slow vibrato so it is not a perfectly still tone.
Audio voiced(double f0, double tilt, double seconds = 1.5, double amplitude = 0.3) {
    Audio a;
    a.samples.resize(size_t(seconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const double t = double(i) / kRate;
        phase += 2 * kPi * f0 * (1 + 0.01 * std::sin(2 * kPi * 5 * t)) / kRate;
        double s = 0, w = 1;
        for (int h = 1; h <= 20; ++h, w *= tilt) s += w * std::sin(h * phase);
        a.samples[i] = float(amplitude * s / 3);
    }
    return a;
}

Audio sine(double freq, double amplitude, double seconds, double phase = 0) {
    Audio a;
    a.samples.resize(size_t(seconds * kRate));
    for (size_t i = 0; i < a.samples.size(); ++i) a.samples[i] = float(amplitude * std::sin(2 * kPi * freq * double(i) / kRate + phase));
    return a;
}

bool mentions(const Problems& problems, const std::string& what) {
    for (const auto& p : problems) if (p.message().find(what) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(NarrationCheck, TimingRefusesNarrationPastItsCueAndLongSilenceBeforeIt) {
    // 24 frames a second; each placement starts on frame 100.
    struct Case { const char* id; int cue; double seconds; double limit; const char* problem; };
    const Case cases[] = {
        {"line001", 200, 3.5, kLineEndSeconds, nullptr},                      // ends 0.67 s early
        {"line002", 200, 4.3, kLineEndSeconds, "longer than its stretch"},
        {"line003", 200, 2.0, kLineEndSeconds, "ends 2.17 s before"},
        {"line004", 500, 11.6, lineEndLimit(400 / 24.0), nullptr},            // 16.7 s: more than a line can fill
        {"line005", 500, 10.0, lineEndLimit(400 / 24.0), "ends 6.67 s before"},
        {"g_l1_1", 340, 6.0, kSegmentEndSeconds, nullptr},                    // 4 s early: allowed
        {"g_l1_2", 340, 4.0, kSegmentEndSeconds, "ends 6.00 s before"},
        {"g_l1_3", 340, 10.5, kSegmentEndSeconds, "longer than its stretch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto problems = checkTiming({{c.id, c.id, 100, c.cue, c.seconds, c.limit}}, 24);
        EXPECT_EQ(!problems.empty(), c.problem != nullptr);
        if (c.problem) EXPECT_TRUE(mentions(problems, c.problem)) << problems[0].message();
    }
}

TEST(NarrationCheck, PitchAndTimbreAreMeasuredFromTheAudio) {
    for (double f0 : {90.0, 140.0, 220.0}) {
        double measured, centroid, voicedSeconds;
        voiceMeasures(voiced(f0, 0.7), measured, centroid, voicedSeconds);
        EXPECT_LT(semitones(measured, f0), 0.5) << f0 << " measured " << measured;
        EXPECT_GT(voicedSeconds, 1.0);
    }
    double f0, dark, bright, v;
    voiceMeasures(voiced(140, 0.5), f0, dark, v);
    voiceMeasures(voiced(140, 0.9), f0, bright, v);
    EXPECT_GT(bright, dark * 1.5);
    double silentF0, c;
    voiceMeasures(Audio{kRate, std::vector<float>(kRate, 0.f)}, silentF0, c, v);
    EXPECT_EQ(silentF0, 0);
}

TEST(NarrationCheck, SpeakersOfALessonMustDifferInPitchAndInSpectrum) {
    auto clip = [](double f0, double tilt) { return measure(voiced(f0, tilt)); };
    const std::vector<SpeakerVoice> voices = {
        {1, "l1tom", {clip(120, 0.7), clip(121, 0.7)}},
        {1, "l1guard", {clip(126, 0.7)}},        // one semitone from Tom, same spectrum: alike
        {1, "l1anna", {clip(200, 0.7)}},         // far in pitch and (its harmonics lie elsewhere) in spectrum
        {2, "l2dad", {clip(120, 0.7)}},          // like Tom, but in another lesson
        {2, "l2waiter", {clip(122, 0.45)}},      // Dad's pitch, much darker: apart in spectrum, not in pitch
        {3, "l3maria", {clip(200, 0.7)}},
        {3, "l3doctor", {clip(240, 0.7)}},       // three semitones above Maria
    };
    auto problems = checkVoicesApart(voices);
    ASSERT_EQ(problems.size(), 2u) << problems[0].message();
    EXPECT_TRUE(mentions(problems, "lesson 1: l1tom and l1guard sound alike"));
    EXPECT_TRUE(mentions(problems, "lesson 2: l2dad and l2waiter sound alike"));
    // The spectral distance of a voice to itself is nothing, to a darker one several dB.
    const auto same = spectralShape(voiced(120, 0.7));
    EXPECT_NEAR(spectralDistance(same, spectralShape(voiced(121, 0.7))), 0, 0.5);
    EXPECT_GT(spectralDistance(same, spectralShape(voiced(120, 0.45))), 3 * kMinSpectralDb);
    // A lesson's two women one semitone apart whose spectra differ are still too close in pitch.
    auto near = checkVoicesApart({{9, "l9agent", {clip(200, 0.7)}}, {9, "l9ella", {clip(212, 0.45)}}});
    EXPECT_EQ(near.size(), 1u);
}

TEST(NarrationCheck, TrimKeepsTheDecayAndFadesTheEndSoNoClipEndsOnAStep) {
    // 0.3 s of silence, a 1 s tone that decays by 6 dB every 30 ms for 0.5 s, then silence.
    Audio a;
    a.samples.assign(size_t(0.3 * kRate), 0.f);
    const Audio tone = sine(220, 0.5, 1.5);
    for (size_t i = 0; i < tone.samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double decay = t < 1.0 ? 1.0 : std::pow(0.5, (t - 1.0) / 0.03);
        a.samples.push_back(float(tone.samples[i] * decay));
    }
    a.samples.insert(a.samples.end(), size_t(0.4 * kRate), 0.f);
    const double offset = trimEnds(a);
    // The tone began at 0.3 s and begins after the lead-in now (within one 10 ms frame).
    EXPECT_NEAR(offset, kLeadInSeconds - 0.3, 0.011);
    // The decay runs down to about 60 dB under the tone, 0.3 s after it starts: it is kept.
    EXPECT_GT(a.seconds(), kLeadInSeconds + 1.0 + 0.28);
    EXPECT_LT(a.seconds(), kLeadInSeconds + 1.0 + 0.35);
    EXPECT_LT(endLevel(a), kMaxEndLevel - 30);
    // A clip cut in the middle of its sound is found.
    Audio cut = sine(220, 0.5, 1.0);
    EXPECT_GT(endLevel(cut), kMaxEndLevel);
    auto problems = checkEnds({{"line001", endLevel(cut)}, {"line002", endLevel(a)}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(mentions(problems, "line001 ends on a step of -9"));
    const double before = endLevel(cut);
    fadeOut(cut, kFadeSeconds);
    EXPECT_LT(endLevel(cut), before - 15);
    EXPECT_NEAR(cut.samples.back(), 0, 1e-4);
    // A resynthesis that hisses at -40 dBFS in the pauses of speech that had none is silenced
    // there, and kept where the speech is.
    Audio key = sine(220, 0.5, 0.5), hissing = sine(220, 0.5, 0.5);
    key.samples.insert(key.samples.end(), size_t(0.5 * kRate), 0.f);
    for (size_t i = 0; i < size_t(0.5 * kRate); ++i) hissing.samples.push_back(i % 2 ? 0.01f : -0.01f);
    gateBy(hissing, key);
    EXPECT_NEAR(endLevel(hissing), -120, 1);
    EXPECT_NEAR(hissing.samples[size_t(0.25 * kRate)], key.samples[size_t(0.25 * kRate)], 1e-6);
    // Silence has nothing to trim.
    Audio silent{kRate, std::vector<float>(kRate, 0.f)};
    EXPECT_EQ(trimEnds(silent), 0);
    EXPECT_EQ(silent.samples.size(), size_t(kRate));
}

TEST(NarrationCheck, LoudnessAndTruePeakMeasuredAndHeldToTheCourseTarget) {
    // A full-scale 1 kHz sine reads -3.01 LUFS; 0.1 of full scale reads 20 dB lower.
    EXPECT_NEAR(integratedLoudness(sine(1000, 1.0, 2)), -3.01, 0.05);
    EXPECT_NEAR(integratedLoudness(sine(1000, 0.1, 2)), -23.01, 0.05);
    // Silence after the speech is gated out: only the blocks touching the 1 s tone count, the
    // seven inside it and the three that reach 3/4, 1/2 and 1/4 into it (mean 0.85 of its power).
    Audio gapped = sine(1000, 0.1, 1);
    gapped.samples.insert(gapped.samples.end(), size_t(3 * kRate), 0.f);
    EXPECT_NEAR(integratedLoudness(gapped), -23.01 + 10 * std::log10(0.85), 0.05);
    // A sine at a quarter of the rate, sampled 45 degrees off its crests: every sample is at
    // 0.707 of the peak that lies between them.
    EXPECT_NEAR(truePeak(sine(kRate / 4.0, 0.9, 1, kPi / 4)), 20 * std::log10(0.9), 0.2);

    auto problems = checkLoudness({{"line001", -20.2, -3}, {"line002", -21.0, -3}, {"line003", -19.9, -0.5}});
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(mentions(problems, "line002: loudness -21.0 LUFS"));
    EXPECT_TRUE(mentions(problems, "line003: true peak -0.50 dBTP"));
}
