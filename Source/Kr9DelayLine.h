#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// A circular delay line's storage: `size()` samples, with spare room of
// `margin` samples before the first and after the last. The block path uses
// that room to see a run that wraps around the end as one contiguous run,
// moving only the shorter of its two pieces there and back.
class Kr9DelayLine
{
public:
    static constexpr int margin = 256;

    // Silent line of the given length; allocates.
    void assign (int length)
    {
        storage.assign ((std::size_t) (length + 2 * margin), 0.0f);
        length_ = length;
    }

    void clear() noexcept { std::fill (storage.begin(), storage.end(), 0.0f); }

    bool empty() const noexcept { return length_ == 0; }
    std::size_t size() const noexcept { return (std::size_t) length_; }
    float& operator[] (std::size_t i) noexcept { return storage[(std::size_t) margin + i]; }
    float operator[] (std::size_t i) const noexcept { return storage[(std::size_t) margin + i]; }

    // The first sample; the margins lie at [-margin, 0) and [size, size + margin).
    float* data() noexcept { return storage.data() + margin; }

private:
    std::vector<float> storage;
    int length_ = 0;
};
