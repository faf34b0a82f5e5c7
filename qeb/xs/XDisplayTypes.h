// Small utilities of the display code: the warning and error reporters, and
// two classifiers of image data (palette index width, alpha class).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

// Formats the message (printf style, at most 1023 characters) and drops it.
// A null format is reported.
void X_InternalWarn(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
// Formats the message the same way and reports it as a failed check that
// carries the message; execution goes on. A null format is reported.
void X_InternalError(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);

// kImageFormat_P8 (7) when some index byte is above 15, else kImageFormat_P4
// (8): whether the indices fit four bits.
uint32_t ClassifyPaletteIndices(const uint8_t* pIndices, uint32_t uRowLength, uint32_t uRows);

// The alpha class of 32-bit pixels (alpha in the fourth byte): 0 when every
// alpha is 255 (or there are no rows), 1 as soon as one alpha is neither 0
// nor 255, 2 when the alphas are 0 and 255 with at least one 0.
uint32_t ClassifyAlpha(const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight);
// The same over rows uStride bytes apart.
uint32_t ClassifyAlphaRows(const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight, uint64_t uStride);
