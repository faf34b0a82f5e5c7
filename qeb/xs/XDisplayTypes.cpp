/*
 * Reports messages through the assert handler and classifies image bytes. Both reporters format
 * into a stack buffer, but only X_InternalError passes the text on; the classifiers scan the data
 * and stop at the first byte that settles the answer.
 */
#include "qeb/xs/XDisplayTypes.h"

#include <cstdarg>
#include <cstdio>

#include "qeb/xbase/QebAssert.h"

namespace XDisplayTypesDetail {

constexpr uint32_t kDisplayMessageSize = 1024;
constexpr uint32_t kFormatP8 = 7;
constexpr uint32_t kFormatP4 = 8;

// Formats into the buffer; false (nothing done) for a null format.
bool XDisplayFormat(char (&szMessage)[kDisplayMessageSize], const char* pszFormat, va_list args) {
  if (pszFormat == nullptr) return false;
  // Longer text is cut to fit and still null-terminated, so the buffer can be passed on as a
  // string.
  std::vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
  return true;
}

}  // namespace XDisplayTypesDetail

void X_InternalWarn(const char* pszFormat, ...) {
  QEB_ASSERT(pszFormat != NULL && "X_InternalWarn --> does not accept a NULL buffer");
  char szMessage[XDisplayTypesDetail::kDisplayMessageSize];
  va_list args;
  va_start(args, pszFormat);
  XDisplayTypesDetail::XDisplayFormat(szMessage, pszFormat, args);
  va_end(args);
}

void X_InternalError(const char* pszFormat, ...) {
  QEB_ASSERT(pszFormat != NULL && "X_InternalError --> does not accept a NULL buffer");
  char szMessage[XDisplayTypesDetail::kDisplayMessageSize];
  va_list args;
  va_start(args, pszFormat);
  const bool bFormatted = XDisplayTypesDetail::XDisplayFormat(szMessage, pszFormat, args);
  va_end(args);
  if (bFormatted) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, szMessage);
}

uint32_t ClassifyPaletteIndices(const uint8_t* pIndices, uint32_t uRowLength, uint32_t uRows) {
  if (pIndices == nullptr) return XDisplayTypesDetail::kFormatP4;
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and scan nothing.
  const uint64_t uCount = uint64_t{uRowLength} * uRows;
  for (uint64_t i = 0; i < uCount; ++i)
    if (pIndices[i] > 15) return XDisplayTypesDetail::kFormatP8;
  return XDisplayTypesDetail::kFormatP4;
}

uint32_t ClassifyAlphaRows(const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight, uint64_t uStride) {
  if (uHeight == 0 || pPixels == nullptr) return 0;
  bool bZero = false;
  for (uint32_t y = 0; y < uHeight; ++y) {
    const uint8_t* pRow = pPixels + y * uStride;
    for (uint32_t x = 0; x < uWidth; ++x) {
      const uint8_t a = pRow[uint64_t{x} * 4 + 3];
      if (a == 255) continue;
      // A partial alpha settles class 1 at once, while a 0 is only noted, as a later pixel may
      // still be partial: 255, 0, 255 gives 2, but 255, 0, 128 gives 1.
      if (a != 0) return 1;
      bZero = true;
    }
  }
  return bZero ? 2 : 0;
}

uint32_t ClassifyAlpha(const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight) {
  return ClassifyAlphaRows(pPixels, uWidth, uHeight, uint64_t{uWidth} * 4);
}
