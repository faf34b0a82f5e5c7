// Number parsing with the rules of a 32-bit C library, whatever the width
// of the host's long: strtol and strtoul saturate at the 32-bit limits.
// Locale-independent, as is the fixed-point writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QebScript {

// strtol with a 32-bit long: leading white space, an optional sign, the
// base prefix rules of the C library (base 0: "0x" hexadecimal, leading
// "0" octal, else decimal; base 16 accepts "0x"). An out-of-range value
// saturates to INT32_MIN or INT32_MAX. With no digits the result is 0 and
// *ppEnd is pszText.
int32_t Strtol32(const char* pszText, const char** ppEnd, int nBase) noexcept;

// strtoul with a 32-bit unsigned long: as Strtol32, a leading "-" negates
// the value in unsigned arithmetic, an out-of-range magnitude saturates to
// 0xFFFFFFFF.
uint32_t Strtoul32(const char* pszText, const char** ppEnd, int nBase) noexcept;

// strtod in the C locale.
double StrtodC(const char* pszText, const char** ppEnd) noexcept;

// "%f" in the C locale (six digits after a point), cut to the buffer;
// the length written.
int FormatFixedC(char* pszOut, size_t uSize, double dValue) noexcept;

}  // namespace QebScript
