#pragma once

// The soft clipper in vector lanes, giving for every finite input exactly the
// bits of Kr9Channel::softClip, whose tanh is these lanes' own in scalar
// form (ScalarLanes below). It is the classic C library tanhf: expm1f of twice the argument (the Cody-Waite
// reduction by ln 2 split in two parts, a rational fit on the reduced range,
// the exponent put back by k), then one of two quotients. The lanes below
// perform the same float operations in the same order, for every branch the
// clipper's arguments reach, and pick each lane's branch by selection. No
// operation is contracted, and every power of two is exact, so each lane's
// result is the scalar one. Inputs must be finite: the kernels send groups
// with an infinity or a NaN to the scalar clipper, which also notes them.
//
// L supplies V (the lane vector), M (a lane mask) and the operations used
// below; each kernel defines its own for its instruction set.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kr9clip
{
constexpr float knee = 0.85f;
constexpr float range = 0.15f;
// Past this magnitude the clipped output is exactly 1 (tested over every float).
constexpr float saturation = 2.0f;

// expm1f for the arguments tanhf gives it here: -2 <= x < 0 for tanh
// arguments below 1, 2 <= x <= 2 * (saturation - knee) / range otherwise,
// where k, the power of two taken out, stays between -3 and 22.
template <typename L>
inline typename L::V expm1 (typename L::V x) noexcept
{
    using V = typename L::V;
    const V ax = L::abs (x);
    const V kRounded = L::truncate (L::add (L::mul (L::set (1.4426950216e+00f), x),
                                            L::select (L::less (x, L::set (0.0f)), L::set (-0.5f), L::set (0.5f))));
    // Up to half ln 2: no reduction (k = 0); below one and a half ln 2: k = -1.
    const V k = L::select (L::lessEqual (ax, L::fromBits (0x3eb17218)), L::set (0.0f),
                           L::select (L::less (ax, L::fromBits (0x3f851592)), L::set (-1.0f), kRounded));

    const V hi = L::sub (x, L::mul (k, L::fromBits (0x3f317180)));
    const V lo = L::mul (k, L::fromBits (0x3717f7d1));
    const V r = L::sub (hi, lo);
    const V c = L::sub (L::sub (hi, r), lo);

    const V hfx = L::mul (L::set (0.5f), r);
    const V hxs = L::mul (r, hfx);
    V poly = L::mul (hxs, L::fromBits (0xb457edbb));
    poly = L::mul (hxs, L::add (L::fromBits (0x36867e54), poly));
    poly = L::mul (hxs, L::add (L::fromBits (0xb8a670cd), poly));
    poly = L::mul (hxs, L::add (L::fromBits (0x3ad00d01), poly));
    poly = L::mul (hxs, L::add (L::fromBits (0xbd088889), poly));
    const V r1 = L::add (L::set (1.0f), poly);
    const V t = L::sub (L::set (3.0f), L::mul (r1, hfx));
    const V e0 = L::mul (hxs, L::div (L::sub (r1, t), L::sub (L::set (6.0f), L::mul (r, t))));
    // With k = 0, c is 0 and this is x * e - hxs, as that case computes it.
    const V e = L::sub (L::sub (L::mul (r, L::sub (e0, c)), c), hxs);

    const V one = L::set (1.0f);
    const V atZero = L::sub (r, e);
    const V atMinusOne = L::sub (L::mul (L::set (0.5f), L::sub (r, e)), L::set (0.5f));
    const V scale = L::powerOfTwo (k);
    const V below = L::sub (L::mul (L::sub (one, L::sub (e, r)), scale), one);
    const V above = L::mul (L::sub (L::sub (one, L::powerOfTwo (L::sub (L::set (0.0f), k))), L::sub (e, r)), scale);

    return L::select (L::greater (k, L::set (0.5f)), above,
                      L::select (L::less (k, L::set (-1.5f)), below,
                                 L::select (L::less (k, L::set (-0.5f)), atMinusOne, atZero)));
}

// tanhf for 0 <= t <= (saturation - knee) / range.
template <typename L>
inline typename L::V tanh (typename L::V t) noexcept
{
    using V = typename L::V;
    const auto large = L::greaterEqual (t, L::set (1.0f));
    const V twice = L::mul (L::set (2.0f), t);
    const V u = expm1<L> (L::select (large, twice, L::sub (L::set (0.0f), twice)));
    const V q = L::div (L::select (large, L::set (2.0f), L::negate (u)), L::add (u, L::set (2.0f)));
    return L::select (large, L::sub (L::set (1.0f), q), q);
}

// Two vectors clipped side by side, each operation applied to one and then
// the other. The clipper is one long chain of dependent operations; laid out
// in this order, two chains advance together instead of the second one
// waiting in the scheduler behind the first. Each lane's operations are the
// same as for one vector, so are its bits.
template <typename L>
struct TwoAtOnce
{
    struct V
    {
        typename L::V first, second;
    };
    struct M
    {
        typename L::M first, second;
    };
    static V set (float v) noexcept { return both (L::set (v)); }
    static V fromBits (std::uint32_t b) noexcept { return both (L::fromBits (b)); }
    static V add (V a, V b) noexcept { return { L::add (a.first, b.first), L::add (a.second, b.second) }; }
    static V sub (V a, V b) noexcept { return { L::sub (a.first, b.first), L::sub (a.second, b.second) }; }
    static V mul (V a, V b) noexcept { return { L::mul (a.first, b.first), L::mul (a.second, b.second) }; }
    static V div (V a, V b) noexcept { return { L::div (a.first, b.first), L::div (a.second, b.second) }; }
    static V min (V a, V b) noexcept { return { L::min (a.first, b.first), L::min (a.second, b.second) }; }
    static V max (V a, V b) noexcept { return { L::max (a.first, b.first), L::max (a.second, b.second) }; }
    static V abs (V a) noexcept { return { L::abs (a.first), L::abs (a.second) }; }
    static V negate (V a) noexcept { return { L::negate (a.first), L::negate (a.second) }; }
    static V withSignOf (V a, V sign) noexcept { return { L::withSignOf (a.first, sign.first), L::withSignOf (a.second, sign.second) }; }
    static V truncate (V a) noexcept { return { L::truncate (a.first), L::truncate (a.second) }; }
    static V powerOfTwo (V k) noexcept { return { L::powerOfTwo (k.first), L::powerOfTwo (k.second) }; }
    static M less (V a, V b) noexcept { return { L::less (a.first, b.first), L::less (a.second, b.second) }; }
    static M lessEqual (V a, V b) noexcept { return { L::lessEqual (a.first, b.first), L::lessEqual (a.second, b.second) }; }
    static M greater (V a, V b) noexcept { return { L::greater (a.first, b.first), L::greater (a.second, b.second) }; }
    static M greaterEqual (V a, V b) noexcept { return { L::greaterEqual (a.first, b.first), L::greaterEqual (a.second, b.second) }; }
    static V select (M m, V a, V b) noexcept { return { L::select (m.first, a.first, b.first), L::select (m.second, a.second, b.second) }; }

private:
    static V both (typename L::V v) noexcept { return { v, v }; }
};

// One lane in plain scalar float operations: the scalar clipper's tanh, so
// that it, too, gives these bits on every system. (The C library's tanhf is
// not the same everywhere: Debian 13's rounds correctly, Debian 12's is the
// classic one these lanes follow.) Arguments are finite and in the range the
// clipper gives tanh, so the conversions to int are exact.
struct ScalarLanes
{
    using V = float;
    using M = bool;
    static V set (float v) noexcept { return v; }
    static V fromBits (std::uint32_t bits) noexcept
    {
        V v;
        std::memcpy (&v, &bits, sizeof v);
        return v;
    }
    static V add (V a, V b) noexcept { return a + b; }
    static V sub (V a, V b) noexcept { return a - b; }
    static V mul (V a, V b) noexcept { return a * b; }
    static V div (V a, V b) noexcept { return a / b; }
    static V abs (V a) noexcept { return std::fabs (a); }
    static V negate (V a) noexcept { return -a; }
    static V truncate (V a) noexcept { return (float) (std::int32_t) a; }
    static V powerOfTwo (V k) noexcept
    {
        const auto bits = (std::uint32_t) (std::int32_t) (k * 8388608.0f + 1065353216.0f);
        return fromBits (bits);
    }
    static M less (V a, V b) noexcept { return a < b; }
    static M lessEqual (V a, V b) noexcept { return a <= b; }
    static M greater (V a, V b) noexcept { return a > b; }
    static M greaterEqual (V a, V b) noexcept { return a >= b; }
    static V select (M m, V a, V b) noexcept { return m ? a : b; }
};

template <typename L>
inline typename L::V softClip (typename L::V y) noexcept
{
    using V = typename L::V;
    const V magnitude = L::abs (y);
    const V m = L::min (L::max (magnitude, L::set (knee)), L::set (saturation));
    const V z = tanh<L> (L::div (L::sub (m, L::set (knee)), L::set (range)));
    const V clipped = L::add (L::set (knee), L::mul (L::set (range), z));
    return L::select (L::greater (magnitude, L::set (knee)), L::withSignOf (clipped, y), y);
}
} // namespace kr9clip
