#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A circular delay line's storage: `size()` samples, then `mirrorLength`
// spare samples past the last. The block path works in groups of eight
// samples; a group that runs over the end uses the spare room as a copy of
// the line's first samples, so it stays one contiguous access.
class Kr9DelayLine
{
public:
    static constexpr int mirrorLength = 8;

    // Silent line of the given length; allocates.
    void assign (int length)
    {
        storage.assign ((std::size_t) (length + mirrorLength), 0.0f);
        length_ = length;
    }

    void clear() noexcept { std::fill (storage.begin(), storage.end(), 0.0f); }

    bool empty() const noexcept { return length_ == 0; }
    std::size_t size() const noexcept { return (std::size_t) length_; }
    float& operator[] (std::size_t i) noexcept { return storage[i]; }
    float operator[] (std::size_t i) const noexcept { return storage[i]; }

    // The first sample; the spare room lies at [size, size + mirrorLength).
    float* data() noexcept { return storage.data(); }

private:
    std::vector<float> storage;
    int length_ = 0;
};
