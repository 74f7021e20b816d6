/*
 * Turns a file's name into its bytes, from a folder or from memory, and reports failures as
 * problems rather than exceptions in most paths. Both readers funnel names through their own
 * fileOf, which applies nameLeavesBundle before anything is looked up. On disk, resolveInside then
 * joins the name to the folder and resolves links only if a part of the name may be one. The
 * folder is resolved beforehand and handed in, so its error surfaces with each name asked for.
 */
#include "reader.h"

#include <filesystem>
#include <fstream>

namespace bundle {

namespace fs = std::filesystem;

bool readWholeFile(const std::string& path, Bytes& bytes) {
    // Opening at the end makes tellg give the size; on failure it gives -1, hence the signed type
    // and the test below.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    // A file that has shrunk since it was measured ends the read early and returns false, with
    // `bytes` already resized.
    return bool(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

namespace {

// The ends of a file whose bytes are all at hand.
FileEnds endsOf(const Bytes& bytes, size_t head, size_t tail) {
    FileEnds ends;
    ends.size = bytes.size();
    // The second test catches a sum that wraps around size_t. For 10 bytes, head 6 and tail 4 both
    // become 10, so whole() holds; head 3 and tail 4 stay as they are.
    if (head + tail >= bytes.size() || head + tail < head) head = tail = bytes.size();
    ends.head.assign(bytes.begin(), bytes.begin() + ptrdiff_t(head));
    ends.tail.assign(bytes.end() - ptrdiff_t(tail), bytes.end());
    return ends;
}

}  // namespace

engine::Result<FileEnds> AssetReader::readEnds(const std::string& name, size_t head, size_t tail) const {
    auto bytes = read(name);
    if (!bytes) return bytes.problem();
    return endsOf(bytes.value(), head, tail);
}

std::string nameLeavesBundle(const std::string& name) {
    if (name.empty()) return "a file name must not be empty";
    fs::path p(name);
    // A colon is an ordinary character of a name; only a drive (a root name) leaves the bundle.
    if (p.is_absolute() || p.has_root_name() || name.front() == '/' || name.find('\\') != std::string::npos)
        return "file name '" + name + "' must be a relative path inside the bundle";
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside.
    for (const auto& part : p)
        if (part == "..") return "file name '" + name + "' leaves the bundle's folder";
    return "";
}

ResolvedFolder resolveFolder(const std::string& folder) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist, so a missing folder is not in
    // itself an error here.
    const fs::path real = fs::weakly_canonical(folder, ec);
    return {folder, ec ? std::string() : real.string(), ec ? ec.message() : std::string()};
}

namespace {

// Whether the way to `name` inside the resolved folder passes a link (or a part that cannot be
// looked at): only then must the whole path be resolved to tell where it leads. One look at
// each part of a name, where resolving looks at every part of the folder's path too.
bool mayPassALink(const fs::path& real, const std::string& name) {
    fs::path at = real;
    for (const fs::path& part : fs::path(name)) {
        at /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(at, ec);
        // Tested before `ec`, which may be set for a missing part too and would then force a full
        // resolve for nothing.
        if (status.type() == fs::file_type::not_found) return false;  // nor any part below
        if (ec || fs::is_symlink(status)) return true;
    }
    return false;
}

}  // namespace

engine::Result<std::string> resolveInside(const ResolvedFolder& folder, const std::string& name) {
    if (std::string why = nameLeavesBundle(name); !why.empty()) return engine::Problem{.what = why};
    std::string path = (fs::path(folder.folder) / name).string();
    if (!folder.error.empty())
        return engine::Problem{.what = "file name '" + name + "' cannot be resolved: " + folder.error};
    if (!mayPassALink(folder.real, name)) return path;
    // A link inside the bundle must not lead outside it either.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return engine::Problem{.what = "file name '" + name + "' cannot be resolved: " + ec.message()};
    const fs::path base = folder.real;
    // Compares part by part, not as text: with base /b, /b/a/x gives "a/x", but /bb/x gives
    // "../bb/x" and is refused. An empty result means no relative path exists, as with different
    // roots.
    auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..")
        return engine::Problem{.what = "file name '" + name + "' leads outside the bundle's folder"};
    return path;
}

engine::Result<std::string> FolderReader::fileOf(const std::string& name) const {
    auto resolved = resolveInside(folder_, name);
    if (!resolved) return resolved.problem();
    const std::string& path = resolved.value();
    std::error_code ec;
    // Follows links, so a link to a regular file counts as a file.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return engine::Problem{.what = "names '" + name + "', which is a folder, not a file"};
    if (!fs::is_regular_file(status)) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
    return path;
}

engine::Result<Bytes> FolderReader::read(const std::string& name) const {
    auto path = fileOf(name);
    if (!path) return path.problem();
    Bytes bytes;
    if (!readWholeFile(path.value(), bytes)) return engine::Problem{.what = "file '" + name + "' cannot be read"};
    return bytes;
}

engine::Result<FileEnds> FolderReader::readEnds(const std::string& name, size_t head, size_t tail) const {
    auto path = fileOf(name);
    if (!path) return path.problem();
    const engine::Problem unreadable{.what = "file '" + name + "' cannot be read"};
    std::ifstream in(path.value(), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0) return unreadable;
    FileEnds ends;
    ends.size = size_t(size);
    // Must stay the same rule as in endsOf, so that both ways of reading give equal results.
    if (head + tail >= ends.size || head + tail < head) head = tail = ends.size;
    auto readAt = [&](std::streamoff at, Bytes& into, size_t count) {
        into.resize(count);
        return bool(in.seekg(at)) && bool(in.read(reinterpret_cast<char*>(into.data()), std::streamsize(count)));
    };
    // Only the line above can make head equal the size, since otherwise head + tail is smaller
    // than it.
    if (head == ends.size) {  // the whole file, read once
        if (!readAt(0, ends.head, head)) return unreadable;
        ends.tail = ends.head;
        return ends;
    }
    // For 100 bytes with head 8 and tail 16, the second read starts at 84.
    if (!readAt(0, ends.head, head) || !readAt(size - std::streamoff(tail), ends.tail, tail)) return unreadable;
    return ends;
}

bool FolderReader::has(const std::string& name) const {
    auto resolved = resolveInside(folder_, name);
    return resolved && fs::is_regular_file(resolved.value());
}

std::string FolderReader::where(const std::string& name) const {
    // The name is not checked here, so messages can also show a refused one; an empty name gives
    // the folder itself.
    return name.empty() ? folder_.folder : (fs::path(folder_.folder) / name).string();
}

engine::Result<const Bytes*> MemoryReader::fileOf(const std::string& name) const {
    if (std::string why = nameLeavesBundle(name); !why.empty()) return engine::Problem{.what = why};
    // Must come before the lookup: roomToFill already puts an entry in files_, whose bytes are
    // zeros or partly filled until filled() is called.
    if (pending(name)) return engine::Problem{.what = "names file '" + name + "', which has not arrived yet"};
    auto it = files_.find(name);
    if (it == files_.end()) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
    // Points into the map, so callers copy what they need before the entry is changed.
    return &it->second;
}

engine::Result<Bytes> MemoryReader::read(const std::string& name) const {
    auto file = fileOf(name);
    if (!file) return file.problem();
    return *file.value();
}

engine::Result<FileEnds> MemoryReader::readEnds(const std::string& name, size_t head, size_t tail) const {
    auto file = fileOf(name);
    if (!file) return file.problem();
    // Copies just the two ends, where the inherited version would first copy the whole file
    // through read.
    return endsOf(*file.value(), head, tail);
}

bool MemoryReader::has(const std::string& name) const {
    // True for a pending file as well, although reading it still gives a problem.
    return nameLeavesBundle(name).empty() && (files_.count(name) || pending(name));
}

}  // namespace bundle
