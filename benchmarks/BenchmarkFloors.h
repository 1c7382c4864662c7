#pragma once

#include <benchmark/benchmark.h>

// Floors under the engine's figure at 512, measured in the same run so
// that they move with the machine and the engine's distance from them can be
// read as a ratio:
// - the comb recurrence's serial chain alone (each sample a multiply, then an
//   add on the previous state, unfused as the engine runs it), for both
//   channels' sixteen combs at the selected kernel's register width, the
//   chains side by side;
// - the line traffic alone: every comb and all-pass line of both channels at
//   its real length, and the block's input and output, read and written
//   eight samples at a time with no arithmetic in between;
// - for the AVX-512 kernel, the two together as the network links them:
//   the comb lines' reads feeding the recurrence, its states feeding their
//   writes;
// - and, for the AVX-512 kernel, its stereo loop's vector operations alone,
//   as many of each kind as a group runs, with no memory and no chain: the
//   pace of its two vector ports, one of which alone runs the shuffles.
namespace kr9bench
{
void recurrenceFloor (benchmark::State& state);
void lineTrafficFloor (benchmark::State& state);
void chainedTrafficFloor (benchmark::State& state);
void vectorWorkFloor (benchmark::State& state);
} // namespace kr9bench
