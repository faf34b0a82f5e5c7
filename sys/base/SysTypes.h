// Fixed-width types shared by every layer of the program.
//
// The original program was 32-bit; wherever it stored or exchanged a 32-bit
// value we use a fixed-width type, never long or size_t. Result codes in the
// HRESULT style are signed 32-bit: failure codes such as 0x80004005 are
// negative.
#pragma once

#include <cstddef>
#include <cstdint>

using HRESULT = int32_t;

// Builds a result code from its documented unsigned spelling (0x80004005).
constexpr HRESULT SysResult(uint32_t uCode) noexcept { return static_cast<HRESULT>(uCode); }

constexpr bool SysSucceeded(HRESULT hr) noexcept { return hr >= 0; }
constexpr bool SysFailed(HRESULT hr) noexcept { return hr < 0; }

// UTF-16 text is char16_t throughout; wchar_t is 32-bit here and never used
// for text that is stored or exchanged.
using SysChar16 = char16_t;

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE-754 floats expected");
static_assert(sizeof(bool) == 1, "logical blocks rely on 1-byte bool");
