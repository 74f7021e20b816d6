#include "spelling.h"

#include <hunspell.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace coursec {

namespace {

// Which entries of a source file are shown, and how much of each: a speaker's name is shown,
// the look after it only guides the portrait; a scene sentence guides the picture alone.
enum class Shown { Value, FirstField };
struct ShownKey {
    const char* folder;   // under the sources; "" for the files at the top
    const char* key;
    Shown shown;
};
const ShownKey kShownKeys[] = {
    {"lessons", "title", Shown::Value},     {"lessons", "line", Shown::Value},    {"lessons", "speaker", Shown::FirstField},
    {"vocabulary", "word", Shown::Value},   {"grammar", "topic", Shown::Value},   {"grammar", "slide", Shown::Value},
    {"grammar", "text", Shown::Value},      {"grammar", "say", Shown::Value},     {"grammar", "repeat", Shown::Value},
    {"quiz", "item", Shown::Value},         {"quiz", "page11", Shown::Value},
};
// Files shown whole, but for their '#' comment lines.
const char* const kWholeFiles[] = {"about.txt", "help.txt"};

struct Speller {
    Hunhandle* handle = nullptr;
    ~Speller() { if (handle) Hunspell_destroy(handle); }
    // A hyphenated word the dictionary lacks whole ("ninety-nine") passes when each part does;
    // so does a listed name's possessive ("Zorbo's"), which the list cannot give affixes to.
    bool knows(const std::string& word) const {
        if (Hunspell_spell(handle, word.c_str())) return true;
        if (word.size() > 2 && word.compare(word.size() - 2, 2, "'s") == 0) return knows(word.substr(0, word.size() - 2));
        if (word.find('-') == std::string::npos) return false;
        std::stringstream parts(word);
        for (std::string part; std::getline(parts, part, '-');)
            if (!part.empty() && !Hunspell_spell(handle, part.c_str())) return false;
        return true;
    }
    std::string suggestion(const std::string& word) const {
        char** list = nullptr;
        const int n = Hunspell_suggest(handle, &list, word.c_str());
        std::string first = n > 0 ? list[0] : "";
        Hunspell_free_list(handle, &list, n);
        return first;
    }
};

std::vector<std::string> linesOf(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The words of a text: runs of letters, apostrophes and hyphens, without quotation marks or
// dashes around them; a run holding a digit ("l4p1", "3rd") is no word.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    auto isPart = [](unsigned char c) { return std::isalnum(c) || c == '\'' || c == '-' || c >= 0x80; };
    for (size_t i = 0; i < text.size();) {
        if (!isPart(text[i])) { ++i; continue; }
        size_t j = i;
        while (j < text.size() && isPart(text[j])) ++j;
        std::string w = text.substr(i, j - i);
        i = j;
        while (!w.empty() && (w.front() == '\'' || w.front() == '-')) w.erase(w.begin());
        while (!w.empty() && (w.back() == '\'' || w.back() == '-')) w.pop_back();
        if (w.empty() || std::any_of(w.begin(), w.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        out.push_back(w);
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The shown part of a "key arg: value" line of `folder`'s files, or nothing.
std::string shownPart(const std::string& folder, const std::string& line) {
    const std::string t = trimmed(line);
    if (t.empty() || t[0] == '#') return "";
    const size_t colon = t.find(':');
    if (colon == std::string::npos) return "";
    const std::string head = t.substr(0, colon);
    const std::string key = head.substr(0, head.find(' '));
    for (const auto& k : kShownKeys) {
        if (folder != k.folder || key != k.key) continue;
        std::string value = t.substr(colon + 1);
        return k.shown == Shown::FirstField ? value.substr(0, value.find('|')) : value;
    }
    return "";
}

// The strings the panels show: each "text" of the layout files, placeholders left out.
std::string layoutText(const std::string& line) {
    static const std::regex text("\"text\": *\"([^\"{]*)\"");
    std::string out;
    for (std::sregex_iterator it(line.begin(), line.end(), text), end; it != end; ++it) out += (*it)[1].str() + " ";
    return out;
}

void checkFile(const Speller& sp, const fs::path& file, const std::function<std::string(const std::string&)>& shown, Problems& out) {
    const auto lines = linesOf(file);
    for (size_t n = 0; n < lines.size(); ++n) {
        for (const auto& w : wordsOf(shown(lines[n]))) {
            if (sp.knows(w)) continue;
            const std::string hint = sp.suggestion(w);
            out.push_back({.file = file.string() + ":" + std::to_string(n + 1),
                           .what = "'" + w + "' is not a US English word" + (hint.empty() ? "" : " (perhaps '" + hint + "')") +
                                   "; a name or other word the course means goes in words.txt"});
        }
    }
}

std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

Problems checkSpelling(const std::string& sources, const std::string& dictionary) {
    const fs::path root(sources);
    const std::string aff = dictionary + ".aff", dic = dictionary + ".dic";
    if (!fs::exists(aff) || !fs::exists(dic))
        return {{.file = dic, .what = "the US English dictionary cannot be read (Debian's hunspell-en-us installs it)"}};
    Speller sp;
    sp.handle = Hunspell_create(aff.c_str(), dic.c_str());
    Problems out;
    const fs::path list = root / "words.txt";
    for (const auto& l : linesOf(list)) {
        const std::string w = trimmed(l);
        if (!w.empty() && w[0] != '#') Hunspell_add(sp.handle, w.c_str());
    }
    std::vector<std::string> folders;
    for (const auto& k : kShownKeys)
        if (std::find(folders.begin(), folders.end(), k.folder) == folders.end()) folders.push_back(k.folder);
    for (const auto& folder : folders)
        for (const auto& f : filesUnder(root / folder, ".txt"))
            checkFile(sp, f, [&](const std::string& l) { return shownPart(folder, l); }, out);
    for (const char* name : kWholeFiles) {
        if (!fs::exists(root / name)) continue;
        checkFile(sp, root / name, [](const std::string& l) { return trimmed(l).rfind('#', 0) == 0 ? "" : l; }, out);
    }
    for (const auto& f : filesUnder(root / "layout", ".json")) checkFile(sp, f, layoutText, out);
    return out;
}

}  // namespace coursec
