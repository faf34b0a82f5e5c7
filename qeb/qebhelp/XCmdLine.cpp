/*
 * Keeps a list of argument strings behind a private pointer, fills it from an argument vector or
 * by splitting a text, and cuts option values out of it. SetArgs and Parse both clear the list
 * first, so the later call replaces the earlier one. Extract edits the argument it matches, so a
 * second call with the same prefix moves on to the next match. The process-wide pointer at the end
 * is separate from any list.
 */
#include "qeb/qebhelp/XCmdLine.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

struct XCmdLine::Impl {
  std::vector<XString> m_Args;
};

namespace {

bool IsCmdSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

XCmdLine* s_pCommandLine = nullptr;

}  // namespace

XCmdLine::XCmdLine() : m_pImpl(new Impl) {}

XCmdLine::~XCmdLine() { delete m_pImpl; }

// The copy gets its own Impl, so each object can delete its own.
XCmdLine::XCmdLine(const XCmdLine& other) : m_pImpl(new Impl(*other.m_pImpl)) {}

XCmdLine& XCmdLine::operator=(const XCmdLine& other) {
  if (this != &other) m_pImpl->m_Args = other.m_pImpl->m_Args;
  return *this;
}

uint32_t XCmdLine::GetArgCount() const { return static_cast<uint32_t>(m_pImpl->m_Args.size()); }

const XString& XCmdLine::GetArg(unsigned uIndex) const {
  QEB_ASSERT(uIndex < m_pImpl->m_Args.size());
  if (uIndex >= m_pImpl->m_Args.size()) return XStringEmpty();
  return m_pImpl->m_Args[uIndex];
}

HRESULT XCmdLine::SetArgs(int iCount, const char** argv) {
  m_pImpl->m_Args.clear();
  QEB_ASSERT(iCount <= 0 || argv != nullptr);
  if (iCount <= 0 || !argv) return 0;
  m_pImpl->m_Args.reserve(static_cast<size_t>(iCount));
  for (int i = 0; i < iCount; ++i) m_pImpl->m_Args.emplace_back(argv[i]);
  return 0;
}

HRESULT XCmdLine::Parse(const char* pszText) {
  m_pImpl->m_Args.clear();
  if (!pszText) return 0;
  const char* p = pszText;
  for (;;) {
    while (*p && IsCmdSpace(*p)) ++p;
    if (!*p) break;
    const char* pStart;
    const char* pEnd;
    // Only a leading quote counts: a"b c" splits into a"b and c".
    if (*p == '"') {
      pStart = p + 1;
      pEnd = std::strchr(pStart, '"');
      if (!pEnd) pEnd = pStart + std::strlen(pStart);
    } else {
      pStart = p;
      pEnd = p;
      while (*pEnd && !IsCmdSpace(*pEnd)) ++pEnd;
    }
    // The length test drops empty quotes: the text a "b c" "" yields two arguments, a and b c.
    if (pEnd > pStart) m_pImpl->m_Args.emplace_back(pStart, static_cast<uint32_t>(pEnd - pStart));
    if (!*pEnd) break;  // the argument ended with the text
    p = pEnd + 1;       // past the closing quote or the white space
  }
  return 0;
}

char* XCmdLine::Extract(const char* pszPrefix) {
  QEB_ASSERT(pszPrefix != nullptr);
  if (!pszPrefix) return nullptr;
  const size_t uPrefixLength = std::strlen(pszPrefix);
  for (XString& rArg : m_pImpl->m_Args) {
    const char* pszArg = rArg.c_str();
    // The match may start anywhere. With prefix level= the argument "-level=3 x" returns 3 and
    // keeps "- x".
    const char* pFound = std::strstr(pszArg, pszPrefix);
    if (!pFound) continue;
    const char* pValue = pFound + uPrefixLength;
    const char* pValueEnd = pValue;
    while (*pValueEnd && !IsCmdSpace(*pValueEnd)) ++pValueEnd;
    const size_t uValueLength = static_cast<size_t>(pValueEnd - pValue);

    // Allocated before the argument is edited, so a failure leaves the option in place.
    char* pszResult = static_cast<char*>(std::malloc(uValueLength + 1));
    if (!pszResult) return nullptr;
    std::memcpy(pszResult, pValue, uValueLength);
    pszResult[uValueLength] = 0;

    // What stood before the prefix, then whatever followed the value.
    XString strRest(pszArg, static_cast<uint32_t>(pFound - pszArg));
    strRest += pValueEnd;
    // pszArg and pValueEnd point into rArg's own text, so it is overwritten only after the rest is
    // built.
    rArg = strRest;
    return pszResult;
  }
  return nullptr;
}

namespace QebHelp {

void SetCommandLine(XCmdLine* pCmdLine) { s_pCommandLine = pCmdLine; }
XCmdLine* GetCommandLine() { return s_pCommandLine; }

}  // namespace QebHelp
