#include "reader.h"

#include <filesystem>
#include <fstream>

namespace bundle {

namespace fs = std::filesystem;

bool readWholeFile(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    bytes.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

std::string nameLeavesBundle(const std::string& name) {
    if (name.empty()) return "a file name must not be empty";
    fs::path p(name);
    // A colon is an ordinary character of a name; only a drive (a root name) leaves the bundle.
    if (p.is_absolute() || p.has_root_name() || name.front() == '/' || name.find('\\') != std::string::npos)
        return "file name '" + name + "' must be a relative path inside the bundle";
    for (const auto& part : p)
        if (part == "..") return "file name '" + name + "' leaves the bundle's folder";
    return "";
}

engine::Result<std::string> resolveInside(const std::string& folder, const std::string& name) {
    if (std::string why = nameLeavesBundle(name); !why.empty()) return engine::Problem{.what = why};
    std::string path = (fs::path(folder) / name).string();
    // A link inside the bundle must not lead outside it either.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    fs::path base = ec ? fs::path() : fs::weakly_canonical(folder, ec);
    if (ec) return engine::Problem{.what = "file name '" + name + "' cannot be resolved: " + ec.message()};
    auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..")
        return engine::Problem{.what = "file name '" + name + "' leads outside the bundle's folder"};
    return path;
}

engine::Result<Bytes> FolderReader::read(const std::string& name) const {
    auto resolved = resolveInside(folder_, name);
    if (!resolved) return resolved.problem();
    const std::string& path = resolved.value();
    if (fs::is_directory(path)) return engine::Problem{.what = "names '" + name + "', which is a folder, not a file"};
    if (!fs::is_regular_file(path)) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
    Bytes bytes;
    if (!readWholeFile(path, bytes)) return engine::Problem{.what = "file '" + name + "' cannot be read"};
    return bytes;
}

bool FolderReader::has(const std::string& name) const {
    auto resolved = resolveInside(folder_, name);
    return resolved && fs::is_regular_file(resolved.value());
}

std::string FolderReader::where(const std::string& name) const {
    return name.empty() ? folder_ : (fs::path(folder_) / name).string();
}

engine::Result<Bytes> MemoryReader::read(const std::string& name) const {
    if (std::string why = nameLeavesBundle(name); !why.empty()) return engine::Problem{.what = why};
    auto it = files_.find(name);
    if (it == files_.end()) return engine::Problem{.what = "names file '" + name + "', which does not exist"};
    return it->second;
}

bool MemoryReader::has(const std::string& name) const { return nameLeavesBundle(name).empty() && files_.count(name); }

}  // namespace bundle
