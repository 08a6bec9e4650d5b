#pragma once
// The program's own arithmetic is 16-bit: values wrap at 16 bits and
// divisions truncate toward zero. Every deliberate wrap goes through one of
// these helpers, so that a wrap is never an accident of int promotion.
#include <cstdint>

namespace gyro {

using i16 = std::int16_t;
using u16 = std::uint16_t;

// Keeps the low 16 bits of v, read as signed (two's complement).
constexpr i16 wrap_i16(std::int32_t v) { return static_cast<i16>(static_cast<u16>(v)); }
// Keeps the low 16 bits of v, read as unsigned.
constexpr u16 wrap_u16(std::int32_t v) { return static_cast<u16>(v); }

// The same 16-bit pattern, read the other way.
constexpr u16 as_unsigned(i16 v) { return static_cast<u16>(v); }
constexpr i16 as_signed(u16 v) { return static_cast<i16>(v); }

constexpr i16 add16(i16 a, i16 b) { return wrap_i16(std::int32_t{a} + b); }
constexpr i16 sub16(i16 a, i16 b) { return wrap_i16(std::int32_t{a} - b); }
constexpr i16 mul16(i16 a, i16 b) { return wrap_i16(std::int32_t{a} * b); }
constexpr u16 add16u(u16 a, u16 b) { return wrap_u16(std::int32_t{a} + b); }

// Signed quotient truncated toward zero; b must not be 0. The one overflow,
// -32768 / -1, wraps to -32768.
constexpr i16 div16(i16 a, i16 b) { return wrap_i16(std::int32_t{a} / b); }
// Signed remainder with the sign of a; b must not be 0.
constexpr i16 rem16(i16 a, i16 b) { return wrap_i16(std::int32_t{a} % b); }

}  // namespace gyro
