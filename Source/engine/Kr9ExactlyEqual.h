#pragma once

#include <functional>

// Exact floating-point comparison, where exactness is the point (has a
// smoothing step moved a value at all, is a control the one seen before, is
// a rate a whole number): said by name, so that it does not read as the usual
// mistake a bare == on floats is (and -Wfloat-equal flags).
template <typename Float>
bool kr9ExactlyEqual (Float a, Float b) noexcept
{
    return std::equal_to<Float>() (a, b);
}
