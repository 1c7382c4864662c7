#pragma once

namespace literal
{
// tanh in single precision as the classic C library computes it, for x >= 0
// (and a NaN): the curve of the pedal's soft clipper, pinned to these bits
// rather than to whatever tanhf the system's C library has.
float classicTanh (float x);
} // namespace literal
