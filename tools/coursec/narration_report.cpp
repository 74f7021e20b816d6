#include "narration_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace coursec {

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

struct Silence {
    double room = 0, speech = 0, longest = 0, repeatRoom = 0;
    void add(const Placement& p, double speechShare, int frameRate) {
        const double r = double(p.cue - p.start) / frameRate;
        room += r;
        speech += std::min(r, p.seconds);
        longest = std::max(longest, r - p.seconds);
        repeatRoom += p.seconds * (1 - speechShare);
    }
};

void line(std::ofstream& out, const char* fmt, auto... args) {
    char buf[600];
    std::snprintf(buf, sizeof buf, fmt, args...);
    out << buf << "\n";
}

std::string trackOf(const std::string& what) {
    size_t at = what.rfind(' ');
    return at == std::string::npos ? what : what.substr(at + 1);
}

}  // namespace

void writeNarrationReport(const std::string& file, const std::vector<ReportClip>& clips, const std::map<std::string, Voice>& voices,
                          int frameRate) {
    std::ofstream out(file);
    struct VoiceRow { std::vector<AudioMeasures> clips; int words = 0; double seconds = 0; };
    std::map<std::string, VoiceRow> rows;
    std::map<int, Silence> lessons;
    std::map<std::string, Silence> grammar;
    double minL = 1e9, maxL = -1e9, maxTp = -1e9, jump = 0, minTempo = 9, maxTempo = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const ReportClip& c = clips[i];
        VoiceRow& r = rows[c.voice];
        r.clips.push_back(c.measured);
        r.words += wordCount(c.text);
        r.seconds += c.placement.seconds * c.speechShare;
        if (c.lesson) lessons[c.lesson].add(c.placement, c.speechShare, frameRate);
        else grammar[trackOf(c.placement.what)].add(c.placement, c.speechShare, frameRate);
        minL = std::min(minL, c.measured.loudness);
        maxL = std::max(maxL, c.measured.loudness);
        maxTp = std::max(maxTp, c.measured.truePeak);
        if (i) jump = std::max(jump, std::fabs(c.measured.loudness - clips[i - 1].measured.loudness));
        minTempo = std::min(minTempo, c.tempo);
        maxTempo = std::max(maxTempo, c.tempo);
    }
    out << "# Voices: measured median pitch and timbre (spectral centroid), words a minute as heard\n";
    for (const auto& [key, r] : rows) {
        const VoiceFigure f = voiceFigure(r.clips);
        auto v = voices.find(key);
        line(out, "%-16s f0 %5.0f Hz  timbre %5.0f Hz  %4.0f words/min  %3zu clips  %s", key.c_str(), f.medianF0, f.centroid,
             r.seconds > 0 ? 60.0 * r.words / r.seconds : 0.0, r.clips.size(), v == voices.end() ? "(default)" : v->second.describe().c_str());
    }
    out << "# Silence per lesson: stretch time, narration time, silent share, longest silence after a line\n";
    for (const auto& [n, s] : lessons)
        line(out, "lesson %-2d  %7.1f s  %7.1f s  %5.1f %%  %5.1f s", n, s.room, s.speech, 100 * (1 - s.speech / s.room), s.longest);
    out << "# Silence per grammar track, as above; the narration holds room to repeat and pauses between its pieces (last column)\n";
    for (const auto& [t, s] : grammar)
        line(out, "track %-5s %7.1f s  %7.1f s  %5.1f %%  %5.1f s  %6.1f s", t.c_str(), s.room, s.speech, 100 * (1 - s.speech / s.room), s.longest,
             s.repeatRoom);
    line(out, "# Loudness %.2f .. %.2f LUFS, largest step between neighbouring clips %.2f LU, highest true peak %.2f dBTP", minL, maxL,
         jump, maxTp);
    line(out, "# Tempo fitted to the stretches: %.3f .. %.3f", minTempo, maxTempo);
    out << "# Each narration: start frame, cue frame, stretch, heard length, silence after it, tempo\n";
    for (const auto& c : clips) {
        const Placement& p = c.placement;
        const double room = double(p.cue - p.start) / frameRate;
        line(out, "%-9s %6d %6d  %6.2f s  %6.2f s  %6.2f s  x%.3f", p.id.c_str(), p.start, p.cue, room, p.seconds, room - p.seconds, c.tempo);
    }
}

}  // namespace coursec
