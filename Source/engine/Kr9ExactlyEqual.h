#pragma once

#include <functional>

// Exact float comparison, where exactness is the point (has a smoothing step
// moved a value at all, is a control the one seen before): said by name, so
// that it does not read as the usual mistake a bare == on floats is.
inline bool kr9ExactlyEqual (float a, float b) noexcept { return std::equal_to<float>() (a, b); }
