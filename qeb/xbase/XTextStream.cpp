#include "qeb/xbase/XTextStream.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTempString.h"

namespace {

const char kBlanks[65] = "                                                                ";

// Largest heap buffer tried by PrintfV before it settles for a cut text.
constexpr size_t kMaxPrintfBuffer = size_t(64) << 20;

const char* EntityOf(char c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '&': return "&amp;";
    default: return nullptr;
  }
}

}  // namespace

XTextStream::XTextStream(IXSequentialStream* pStream)
    : m_pStream(pStream), m_uFormat(10), m_uWord(0), m_uLayout(6u << 8), m_uFlags(0) {}

HRESULT XTextStream::Write(const void* pData, uint32_t uLength) {
  QEB_ASSERT(m_pStream);
  if (!m_pStream) return E_POINTER;
  if (uLength == 0) return S_OK;
  uint32_t uWritten = 0;
  return m_pStream->Write(pData, uLength, &uWritten);
}

void XTextStream::WriteBlanks(uint32_t uCount) {
  while (uCount) {
    uint32_t n = uCount < 64 ? uCount : 64;
    Write(kBlanks, n);
    uCount -= n;
  }
}

void XTextStream::WritePadded(const char* pszDigits) {
  const uint32_t uLength = static_cast<uint32_t>(std::strlen(pszDigits));
  const uint32_t uWidth = GetWidth();
  if (uWidth > uLength) WriteBlanks(uWidth - uLength);
  Write(pszDigits, uLength);
}

XTextStream& XTextStream::operator<<(int8_t iValue) { return *this << static_cast<int32_t>(iValue); }

XTextStream& XTextStream::operator<<(int16_t iValue) { return *this << static_cast<int32_t>(iValue); }

XTextStream& XTextStream::operator<<(int32_t iValue) {
  char szDigits[40];
  QebItoa(iValue, szDigits, static_cast<int>(GetRadix()));
  WritePadded(szDigits);
  return *this;
}

XTextStream& XTextStream::operator<<(uint32_t uValue) {
  char szDigits[40];
  QebUltoa(uValue, szDigits, static_cast<int>(GetRadix()));
  WritePadded(szDigits);
  return *this;
}

XTextStream& XTextStream::operator<<(int64_t iValue) {
  XTempString<24> text("%" PRId64, iValue);
  return *this << text.GetText();
}

XTextStream& XTextStream::operator<<(uint64_t uValue) {
  XTempString<24> text("%" PRIu64, uValue);
  return *this << text.GetText();
}

XTextStream& XTextStream::operator<<(long long iValue) { return *this << static_cast<int64_t>(iValue); }

XTextStream& XTextStream::operator<<(unsigned long long uValue) { return *this << static_cast<uint64_t>(uValue); }

XTextStream& XTextStream::operator<<(float fValue) { return *this << static_cast<double>(fValue); }

XTextStream& XTextStream::operator<<(double dValue) {
  const int iWidth = static_cast<int>(GetWidth());
  const int iPrecision = static_cast<int>(GetPrecision());
  char szText[64];
  int n = QebSnprintf(szText, static_cast<int>(sizeof szText), "%*.*f", iWidth, iPrecision, dValue);
  if (n >= 0) {
    Write(szText, static_cast<uint32_t>(n));
    return *this;
  }
  // Large magnitudes need more than 64 characters: never cut a number.
  char szLong[400];
  n = QebSnprintf(szLong, static_cast<int>(sizeof szLong), "%*.*f", iWidth, iPrecision, dValue);
  QEB_ASSERT(n != -1);
  Write(szLong, static_cast<uint32_t>(std::strlen(szLong)));
  return *this;
}

XTextStream& XTextStream::operator<<(const void* pValue) {
  XTempString<24> text("0x%08" PRIxPTR, reinterpret_cast<uintptr_t>(pValue));
  return *this << text.GetText();
}

XTextStream& XTextStream::operator<<(bool bValue) {
  if (bValue)
    Write("true", 4);
  else
    Write("false", 5);
  return *this;
}

XTextStream& XTextStream::operator<<(const char* pszText) {
  const uint32_t uLength = static_cast<uint32_t>(QebStrlen(pszText));
  if (!pszText || uLength == 0) return *this;
  if (IsEscaping())
    WriteEscaped(pszText, uLength);
  else
    Write(pszText, uLength);
  return *this;
}

XTextStream& XTextStream::operator<<(const XString& str) {
  if (str.IsEmpty()) return *this;
  if (IsEscaping())
    WriteEscaped(str, str.GetLength());
  else
    Write(str, str.GetLength());
  return *this;
}

void XTextStream::WriteEscaped(const char* pszText, uint32_t uLength) {
  // Runs of plain characters go out as they are, each escapable character
  // as its entity.
  uint32_t uRun = 0;
  for (uint32_t i = 0; i < uLength; ++i) {
    const char* pszEntity = EntityOf(pszText[i]);
    if (!pszEntity) continue;
    if (i > uRun) Write(pszText + uRun, i - uRun);
    Write(pszEntity, static_cast<uint32_t>(std::strlen(pszEntity)));
    uRun = i + 1;
  }
  if (uLength > uRun) Write(pszText + uRun, uLength - uRun);
}

XTextStream& XTextStream::Printf(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  PrintfV(pszFormat, args);
  va_end(args);
  return *this;
}

XTextStream& XTextStream::PrintfV(const char* pszFormat, va_list args) {
  char szBuffer[512];
  va_list argsCopy;
  va_copy(argsCopy, args);
  int n = QebVsnprintf(szBuffer, static_cast<int>(sizeof szBuffer), pszFormat, argsCopy);
  va_end(argsCopy);
  if (n >= 0) return *this << static_cast<const char*>(szBuffer);

  // Heap buffers from 1024 bytes, doubling until the text fits. A text that
  // cannot be formatted at all stops at the cap with what fitted.
  for (size_t uSize = 1024;; uSize *= 2) {
    char* pTempAlloc = static_cast<char*>(std::malloc(uSize));
    QEB_ASSERT(pTempAlloc);
    if (!pTempAlloc) return *this << static_cast<const char*>(szBuffer);
    va_copy(argsCopy, args);
    n = QebVsnprintf(pTempAlloc, static_cast<int>(uSize), pszFormat, argsCopy);
    va_end(argsCopy);
    if (n >= 0 || uSize >= kMaxPrintfBuffer) {
      *this << static_cast<const char*>(pTempAlloc);
      std::free(pTempAlloc);
      return *this;
    }
    std::free(pTempAlloc);
  }
}

XTextStream& XTextStream::WriteAndPad(const void* pData, uint32_t uLength, uint32_t uCount) {
  if (uLength) Write(pData, uLength);
  QEB_ASSERT(uCount <= 32);
  WriteBlanks(uCount <= 32 ? uCount : 32);
  return *this;
}
