/*
 * Writes the plain text report on a finished narration: voices, silence, loudness, tempo and every
 * clip. writeNarrationReport walks the clips once to gather totals by voice, lesson and grammar
 * track, then joins them with the recogniser's results and the closest speakers, and prints the
 * sections in turn. Figures for the summary lines are collected in that same first pass, so a new
 * total belongs there. The tables are matched by voice key and clip id, and an entry missing from
 * the hearing results leaves a blank or a zero rather than stopping the report.
 */
#include "narration_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace coursec {

// Counts runs of letters and digits, with an apostrophe allowed to continue a run but not to start
// one. "don't" is one word, "half-past 9:30" is four. Numbers are not spelled out as spokenWords
// does, so the two counts can differ.
int wordCount(const std::string& text) {
    int n = 0;
    bool in = false;
    for (char c : text) {
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (letter && !in) ++n;
        in = letter || (in && c == '\'');
    }
    return n;
}

namespace {

// Running totals in seconds for one lesson or track. With start 240, cue 360 and 24 frames a
// second the room is 5 s; a 4 s narration with a speech share of 0.75 adds 4 to speech, offers 1
// to longest and adds 1 to repeatRoom.
struct Silence {
    double room = 0, speech = 0, longest = 0, repeatRoom = 0;
    void add(const Placement& p, double speechShare, int frameRate) {
        const double r = double(p.cue - p.start) / frameRate;
        room += r;
        // Capped at the room, so a narration that overruns its stretch cannot push the silent
        // share below zero or hide silence elsewhere.
        speech += std::min(r, p.seconds);
        longest = std::max(longest, r - p.seconds);
        repeatRoom += p.seconds * (1 - speechShare);
    }
};

void line(std::ofstream& out, const char* fmt, auto... args) {
    // Longer lines are cut off at this size, which is why the narration texts at the end are
    // streamed straight to the file.
    char buf[600];
    std::snprintf(buf, sizeof buf, fmt, args...);
    out << buf << "\n";
}

// Takes what follows the last space, so a description ending in "track 12" gives "12"; one without
// spaces is returned whole.
std::string trackOf(const std::string& what) {
    size_t at = what.rfind(' ');
    return at == std::string::npos ? what : what.substr(at + 1);
}

// Of every speaker, the closest other speaker of a lesson it speaks in.
struct Closest {
    std::string other;
    VoiceDistance distance;
};
std::map<std::string, Closest> closestSpeakers(const std::vector<SpeakerVoice>& voices) {
    // Computed once per entry and kept in step with voices, so the pair loop below does not
    // measure the same clips again.
    std::vector<VoiceFigure> figures;
    for (const auto& v : voices) figures.push_back(voiceFigure(v.clips));
    std::map<std::string, Closest> out;
    for (size_t i = 0; i < voices.size(); ++i)
        for (size_t k = 0; k < voices.size(); ++k) {
            // Speakers who never share a lesson are not compared, and one who is alone in every
            // lesson gets no entry.
            if (k == i || voices[k].lesson != voices[i].lesson) continue;
            const VoiceDistance d = voiceDistance(figures[i], figures[k]);
            // A speaker can appear in several lessons. emplace stores the first neighbour found
            // and leaves an existing one alone; the next line then replaces it only if the new
            // margin is smaller.
            auto [at, fresh] = out.emplace(voices[i].speaker, Closest{voices[k].speaker, d});
            if (!fresh && d.margin() < at->second.distance.margin()) at->second = {voices[k].speaker, d};
        }
    return out;
}

// The slack of 0.0005 is half the last printed decimal, so a tempo shown as equal to a limit is
// not marked. The inRange count uses the same slack, and the two must change together.
const char* tempoMark(double tempo) { return tempo < kSlowTempo - 0.0005 ? "  slowed: too short" : tempo > kFastTempo + 0.0005 ? "  sped up: too long" : ""; }

}  // namespace

void writeNarrationReport(const std::string& file, const NarrationFigures& figures, int frameRate) {
    const auto& clips = figures.clips;
    std::ofstream out(file);
    struct VoiceRow { std::vector<AudioMeasures> clips; int words = 0; double seconds = 0, minTempo = 9, maxTempo = 0; };
    std::map<std::string, VoiceRow> rows;
    std::map<int, Silence> lessons;
    std::map<std::string, Silence> grammar;
    double minL = 1e9, maxL = -1e9, maxTp = -1e9, jump = 0, minTempo = 9, maxTempo = 0;
    int inRange = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const ReportClip& c = clips[i];
        VoiceRow& r = rows[c.voice];
        r.clips.push_back(c.measured);
        r.words += wordCount(c.text);
        // Leaves out the room to repeat, so words a minute reflects actual speech: 15 words in a
        // 10 s clip with a share of 0.6 come to 15 in 6 s, or 150 a minute.
        r.seconds += c.placement.seconds * c.speechShare;
        r.minTempo = std::min(r.minTempo, c.tempo);
        r.maxTempo = std::max(r.maxTempo, c.tempo);
        // Lesson 0 marks a grammar narration, which is grouped by track instead.
        if (c.lesson) lessons[c.lesson].add(c.placement, c.speechShare, frameRate);
        else grammar[trackOf(c.placement.what)].add(c.placement, c.speechShare, frameRate);
        minL = std::min(minL, c.measured.loudness);
        maxL = std::max(maxL, c.measured.loudness);
        maxTp = std::max(maxTp, c.measured.truePeak);
        // Compares each clip with the one before it in the list, so the order of clips decides
        // what counts as neighbouring.
        if (i) jump = std::max(jump, std::fabs(c.measured.loudness - clips[i - 1].measured.loudness));
        minTempo = std::min(minTempo, c.tempo);
        maxTempo = std::max(maxTempo, c.tempo);
        inRange += c.tempo >= kSlowTempo - 0.0005 && c.tempo <= kFastTempo + 0.0005;
    }
    std::map<std::string, const VoiceHearing*> heard;
    // These point into figures, so its voices must not be changed while the report is written.
    for (const auto& h : figures.hearing.voices) heard[h.voice] = &h;
    const auto closest = closestSpeakers(figures.lessonVoices);
    out << "# Voices: measured median pitch and timbre (spectral centroid), words a minute as heard, tempo range; word error as the\n"
           "# recogniser hears its clips, the test sentences in this voice and in its raw engine; the closest other speaker of its\n"
           "# lessons (semitones and dB of spectral shape apart)\n";
    for (const auto& [key, r] : rows) {
        const VoiceFigure f = voiceFigure(r.clips);
        auto v = figures.voices.find(key);
        auto h = heard.find(key);
        // closestSpeakers files its results by speaker, so a neighbour appears only where that
        // name equals the voice key.
        auto c = closest.find(key);
        // Both start empty, so a voice without results simply prints nothing in these columns.
        char hearing[120] = "", near[120] = "";
        if (h != heard.end())
            std::snprintf(hearing, sizeof hearing, "  error %5.1f %% lines  %5.1f %% sentences  %5.1f %% raw", h->second->clips.percent(),
                          h->second->sentences.percent(), h->second->raw.percent());
        if (c != closest.end())
            std::snprintf(near, sizeof near, "  closest %s %.1f st %.2f dB", c->second.other.c_str(), c->second.distance.semitones,
                          c->second.distance.spectrumDb);
        line(out, "%-15s f0 %4.0f Hz  timbre %5.0f Hz  %4.0f words/min  %3zu clips  tempo %.3f..%.3f%s%s  %s", key.c_str(), f.medianF0,
             f.centroid, r.seconds > 0 ? 60.0 * r.words / r.seconds : 0.0, r.clips.size(), r.minTempo, r.maxTempo, hearing, near,
             v == figures.voices.end() ? "(default)" : v->second.describe().c_str());
    }
    line(out, "# Word error of the whole course as the recogniser hears it: %.1f %% (%ld errors in %ld words)", figures.hearing.course.percent(),
         figures.hearing.course.errors, figures.hearing.course.words);
    // The silent share is what speech leaves of the room: 40 s spoken in a 50 s stretch gives 20
    // %.
    out << "# Silence per lesson: stretch time, narration time, silent share, longest silence after a line\n";
    for (const auto& [n, s] : lessons)
        line(out, "lesson %-2d  %7.1f s  %7.1f s  %5.1f %%  %5.1f s", n, s.room, s.speech, 100 * (1 - s.speech / s.room), s.longest);
    // Tracks are keyed by text and so sort as text, with "10" ahead of "2".
    out << "# Silence per grammar track, as above; the narration holds room to repeat and pauses between its pieces (last column)\n";
    for (const auto& [t, s] : grammar)
        line(out, "track %-5s %7.1f s  %7.1f s  %5.1f %%  %5.1f s  %6.1f s", t.c_str(), s.room, s.speech, 100 * (1 - s.speech / s.room), s.longest,
             s.repeatRoom);
    line(out, "# Loudness %.2f .. %.2f LUFS, largest step between neighbouring clips %.2f LU, highest true peak %.2f dBTP", minL, maxL,
         jump, maxTp);
    line(out, "# Tempo fitted to the stretches: %.3f .. %.3f, %d of %zu narrations within %.2f .. %.2f", minTempo, maxTempo, inRange, clips.size(),
         kSlowTempo, kFastTempo);
    out << "# Each narration: start frame, cue frame, stretch, heard length, silence after it, word error as heard, fitted tempo\n"
           "# (marked outside the range)\n";
    for (const auto& c : clips) {
        const Placement& p = c.placement;
        const double room = double(p.cue - p.start) / frameRate;
        auto heardClip = figures.hearing.byClip.find(p.id);
        // A clip without a hearing result shows 0, the same as one heard perfectly.
        const double error = heardClip == figures.hearing.byClip.end() ? 0 : heardClip->second.percent();
        // The silence column is not capped here: a negative value shows by how much a narration
        // overruns its stretch.
        line(out, "%-9s %6d %6d  %6.2f s  %6.2f s  %6.2f s  %5.1f %%  x%.3f%s", p.id.c_str(), p.start, p.cue, room, p.seconds, room - p.seconds,
             error, c.tempo, tempoMark(c.tempo));
    }
    out << "# Each narration the recogniser misheard: its text, then what it heard\n";
    for (const auto& c : clips) {
        auto e = figures.hearing.byClip.find(c.placement.id);
        auto h = figures.hearing.heardWords.find(c.placement.id);
        // Lists only clips with at least one counted error, so differences spokenWords evens out,
        // such as capitals or punctuation, do not bring a clip here.
        if (e == figures.hearing.byClip.end() || !e->second.errors || h == figures.hearing.heardWords.end()) continue;
        out << c.placement.id << " " << c.voice << " said: " << c.text << "\n" << c.placement.id << " heard: " << h->second << "\n";
    }
}

}  // namespace coursec
