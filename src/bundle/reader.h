// Where a bundle's bytes come from. The loader reads every file of a bundle (the manifest, the
// atlases, the fonts, the sounds) through one reader, by the name the manifest gives it: from
// a folder on a desktop, from bytes fetched ahead in a browser. Either way a name must stay
// inside the bundle: relative, without "..", without a backslash or a drive.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/result.h"

namespace bundle {

using Bytes = std::vector<unsigned char>;

// The beginning and the end of a file, and how long it is: what a container's headers and
// trailer need, without the bytes between them.
struct FileEnds {
    Bytes head;       // its first bytes
    Bytes tail;       // its last bytes
    size_t size = 0;  // of the whole file
    bool whole() const { return head.size() == size && tail.size() == size; }
};

class AssetReader {
public:
    virtual ~AssetReader() = default;
    // The file's bytes, or a problem whose `what` says why not (the caller names the field).
    virtual engine::Result<Bytes> read(const std::string& name) const = 0;
    // The file's first `head` and last `tail` bytes (all of it in each when it is no longer
    // than the two together). This one reads the whole file; a reader that can read a part of
    // a file reads only those.
    virtual engine::Result<FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const;
    // Whether the bundle holds a file of this name (a name that leaves it is never held).
    virtual bool has(const std::string& name) const = 0;
    // Whether the bundle holds the file but its bytes are still on their way (a browser
    // fetching the course as it runs): it cannot be read yet, and whoever needs it waits.
    virtual bool pending(const std::string&) const { return false; }
    // How messages name the bundle's file: its path, or its name in the fetched set.
    virtual std::string where(const std::string& name) const = 0;
};

// Where a bundle's folder really lies, its links resolved: what the names inside it are held
// against.
struct ResolvedFolder {
    std::string folder;
    std::string real;   // the folder with its links resolved
    std::string error;  // why it could not be resolved, or ""
};
ResolvedFolder resolveFolder(const std::string& folder);

// A bundle in a folder; names are resolved inside it, links included. The folder itself is
// resolved once, when the reader is made.
class FolderReader : public AssetReader {
public:
    explicit FolderReader(std::string folder) : folder_(resolveFolder(folder)) {}
    engine::Result<Bytes> read(const std::string& name) const override;
    engine::Result<FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const override;
    bool has(const std::string& name) const override;
    std::string where(const std::string& name) const override;

private:
    // The path of a file the bundle holds, or why `name` names none.
    engine::Result<std::string> fileOf(const std::string& name) const;

    ResolvedFolder folder_;
};

// A bundle whose files were fetched (or made) ahead: names map to bytes. A file may be
// expected before its bytes come: it is held, pending, until they are added.
class MemoryReader : public AssetReader {
public:
    void add(const std::string& name, Bytes bytes) {
        expected_.erase(name);
        files_[name] = std::move(bytes);
    }
    // Room for a file of `size` bytes, held from now on, which the caller fills at once: a
    // file's bytes come straight into it, with no copy on the way.
    unsigned char* room(const std::string& name, size_t size) {
        expected_.erase(name);
        return emptied(name, size);
    }
    // Room for a file of `size` bytes that the caller fills a piece at a time as its bytes come
    // (a fetched body, streamed): the file stays pending, and nothing reads it, until filled()
    // says it is whole. Made again, it starts over.
    unsigned char* roomToFill(const std::string& name, size_t size) {
        expected_.insert(name);
        return emptied(name, size);
    }
    void filled(const std::string& name) {
        if (files_.count(name)) expected_.erase(name);
    }
    void expect(const std::string& name) {
        if (!files_.count(name)) expected_.insert(name);
    }
    bool pending(const std::string& name) const override { return expected_.count(name) != 0; }
    engine::Result<Bytes> read(const std::string& name) const override;
    engine::Result<FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const override;
    bool has(const std::string& name) const override;
    std::string where(const std::string& name) const override { return name; }

private:
    // The file's bytes made `size` zeros, in place of any it had.
    unsigned char* emptied(const std::string& name, size_t size) {
        Bytes& bytes = files_[name];
        Bytes(size).swap(bytes);
        return bytes.data();
    }
    engine::Result<const Bytes*> fileOf(const std::string& name) const;

    std::map<std::string, Bytes> files_;
    std::set<std::string> expected_;
};

// Reads a whole file in one read of its size (the bytes are often held as long as the course
// runs, so no slack either). False when it cannot be opened or read.
bool readWholeFile(const std::string& path, Bytes& bytes);

// Why `name` may not be read from a bundle ("" when it may): empty, absolute, with "..", a
// backslash or a drive.
std::string nameLeavesBundle(const std::string& name);

// The path of a file name from the manifest inside `folder`, or a problem for a name that
// would leave the folder, also through a link.
engine::Result<std::string> resolveInside(const ResolvedFolder& folder, const std::string& name);
inline engine::Result<std::string> resolveInside(const std::string& folder, const std::string& name) {
    return resolveInside(resolveFolder(folder), name);
}

}  // namespace bundle
