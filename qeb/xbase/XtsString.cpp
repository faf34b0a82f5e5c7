/*
 * Stores text in a reference-counted block that copies share by attaching to it and moves hand
 * over. Constructors from text and formatting both end in SetText, which sizes the block to the
 * characters plus the NUL; GetLength and the comparison of two strings build on that exact size.
 * Formatting goes to a separate buffer first, so the arguments may point into the string being
 * replaced.
 */
#include "qeb/xbase/XtsString.h"

#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebRefmem.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"

namespace {

// Largest heap buffer tried by FormatV before it settles for a cut text.
constexpr size_t kMaxFormatBuffer = size_t(64) << 20;

}  // namespace

XtsString::XtsString() : m_pData(nullptr) {}

XtsString::XtsString(const char* pszStr) : m_pData(nullptr) {
  if (!pszStr) return;
  QEB_ASSERT((QebStrlen(pszStr) + 1)<0xffffffff);
  const size_t uLength = std::strlen(pszStr);
  if (uLength + 1 >= 0xffffffff) return;
  SetText(pszStr, static_cast<uint32_t>(uLength));
}

// An empty XString gives the null string, while the constructor from "" gives a block of one byte,
// so the two results compare unequal.
XtsString::XtsString(const XString& str) : m_pData(nullptr) {
  if (!str.IsEmpty()) SetText(str, str.GetLength());
}

XtsString::XtsString(const XtsString& other) : m_pData(nullptr) { QebRefmemAttach(&m_pData, other.m_pData); }

XtsString::XtsString(XtsString&& other) noexcept : m_pData(other.m_pData) { other.m_pData = nullptr; }

XtsString::~XtsString() { QebRefmemRelease(&m_pData); }

XtsString& XtsString::operator=(const XtsString& other) {
  QebRefmemAssign(&m_pData, other.m_pData);
  return *this;
}

XtsString& XtsString::operator=(XtsString&& other) noexcept {
  // A self-move would otherwise release the block it is about to take.
  if (this != &other) {
    QebRefmemRelease(&m_pData);
    m_pData = other.m_pData;
    other.m_pData = nullptr;
  }
  return *this;
}

uint32_t XtsString::GetLength() const { return m_pData ? QebRefmemGetTailSize(&m_pData) - 1 : 0; }

const char* XtsString::GetText() const { return m_pData ? static_cast<const char*>(m_pData) : ""; }

bool XtsString::operator==(const XtsString& other) const {
  if (m_pData == other.m_pData) return true;
  // Sizes include the NUL, so "ab" (3) and "abc" (4) differ here without reading the text; a null
  // string against "" also ends here.
  if (QebRefmemGetTailSize(&m_pData) != QebRefmemGetTailSize(&other.m_pData)) return false;
  return QebStrcmp(static_cast<const char*>(m_pData), static_cast<const char*>(other.m_pData)) == 0;
}

bool XtsString::operator==(const char* psz) const {
  const char* pszStr1 = static_cast<const char*>(m_pData);
  if (!pszStr1 || !psz) {
    QebStrcmp(pszStr1, psz);  // reports the null side
    return false;
  }
  return QebStrcmp(pszStr1, psz) == 0;
}

void XtsString::SetText(const char* pszText, uint32_t uLength) {
  void* pData = nullptr;
  QebRefmemSetSize(&m_pData, &pData, uLength + 1, uLength + 1);
  std::memcpy(pData, pszText, uLength);
  static_cast<char*>(pData)[uLength] = '\0';
}

void XtsString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void XtsString::FormatV(const char* pszFormat, va_list args) {
  char szBuffer[4096];
  va_list argsCopy;
  // An attempt consumes its va_list, so each one works on a fresh copy and args stays usable for
  // the next.
  va_copy(argsCopy, args);
  int n = QebVsnprintf(szBuffer, static_cast<int>(sizeof szBuffer), pszFormat, argsCopy);
  va_end(argsCopy);
  if (n >= 0) {
    SetText(szBuffer, static_cast<uint32_t>(n));
    return;
  }
  // Heap buffers of 8192 bytes, doubling until the text fits. A text that
  // cannot be formatted at all stops at the cap with what fitted.
  for (size_t uSize = 8192;; uSize *= 2) {
    char* pBuffer = static_cast<char*>(std::malloc(uSize));
    QEB_ASSERT(pBuffer);
    if (!pBuffer) {
      SetText(szBuffer, static_cast<uint32_t>(std::strlen(szBuffer)));
      return;
    }
    va_copy(argsCopy, args);
    n = QebVsnprintf(pBuffer, static_cast<int>(uSize), pszFormat, argsCopy);
    va_end(argsCopy);
    // A 10000-character text fails at 4096 and 8192 and fits at 16384. The last try is at 64 MiB;
    // if that fails, the length comes from strlen, which relies on the buffer being terminated.
    if (n >= 0 || uSize >= kMaxFormatBuffer) {
      QEB_ASSERT(n >= 0);
      SetText(pBuffer, n >= 0 ? static_cast<uint32_t>(n) : static_cast<uint32_t>(std::strlen(pBuffer)));
      std::free(pBuffer);
      return;
    }
    std::free(pBuffer);
  }
}
