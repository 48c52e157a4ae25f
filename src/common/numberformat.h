#pragma once
// Locale-free number output for the point-file writers: the same text as printf("%g") and as a
// standard stream's default float output in the C locale, whatever locale the user runs, and
// much faster than either.

#include <cstddef>
#include <cstdint>

constexpr size_t FORMAT_G6_MAX = 24; // room format_g6 may use

// Writes v with six significant digits as "%g" does ("1.5", "-0.000123", "1.23457e+07", "0",
// "-0", "inf", "nan"). Returns the end of the text; no terminating zero is written.
char *format_g6(char *out, float v);

// Writes v in decimal; returns the end of the text.
char *format_u16(char *out, uint16_t v);

constexpr size_t FORMAT_FIXED_MAX = 48; // room format_fixed may use

// Writes v in fixed notation with `decimals` digits after the point (0 to 9; none and no point
// for 0), rounded to nearest, as "%.*f" does in the C locale: a coordinate of a file far from
// the origin to its resolution ("2445180.12"). A value too large for that room, and inf or nan,
// are written as "%.17g" would. Returns the end of the text.
char *format_fixed(char *out, double v, int decimals);
