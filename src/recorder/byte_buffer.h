// A growable byte buffer with a read position, as the voice recorder keeps its recordings.
//
// The recorder stores samples as 4-byte floats back to back. The bytes never leave the
// program, so they are written in the machine's own byte order. Writes always append at the
// end; reads start at the read position and move it on.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace recorder {

class ByteBuffer {
public:
    static constexpr size_t kFloatBytes = sizeof(float);
    static_assert(kFloatBytes == 4, "samples are stored as 4-byte floats");

    size_t length() const { return bytes_.size(); }
    size_t position() const { return position_; }
    size_t bytesAvailable() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    void rewind() { position_ = 0; }

    void writeFloats(const float* samples, size_t count) {
        const size_t end = bytes_.size();
        bytes_.resize(end + count * kFloatBytes);
        std::memcpy(bytes_.data() + end, samples, count * kFloatBytes);
    }
    // Callers check bytesAvailable() first: there is always a whole float to read.
    float readFloat() {
        float value;
        std::memcpy(&value, bytes_.data() + position_, kFloatBytes);
        position_ += kFloatBytes;
        return value;
    }
    // Appends the whole contents of `other`, from its first byte.
    void writeBytes(const ByteBuffer& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
    // Empties the buffer and gives its memory back: a minute of recording is ten megabytes.
    void clear() {
        std::vector<std::byte>().swap(bytes_);
        position_ = 0;
    }

private:
    std::vector<std::byte> bytes_;
    size_t position_ = 0;
};

}  // namespace recorder
