/*
 * Holds an option file as an ordered list of lines, edits them by key and turns them back into
 * text. Load sorts the raw text into option lines and verbatim lines, SetValue and Disable change
 * option lines in place, and FormatFile writes everything out in the same order. Normalise is a
 * separate path that prepares text for the argument parser and leaves the remembered lines alone.
 * m_uNumUsedLines counts option lines but not verbatim ones, so it has to move with each option
 * line added.
 */
#include "qeb/qebhelp/QebConfigFile.h"

#include <cstring>

#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/QebAssert.h"

namespace {

bool IsFoldedSpace(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool IsTokenEnd(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void QebConfigFile::Normalise(char* pszText) {
  if (!pszText) return;
  // Reading and writing share one buffer. This works because no step writes more than it reads, so
  // w never passes r. For example, "/W:640 //H:480\r\n/FS" becomes "/W:640 /FS": the commented
  // token goes, and the line break is dropped because a blank was just written.
  const char* r = pszText;
  char* w = pszText;
  bool bInQuotes = false;
  while (*r) {
    const char c = *r;
    if (IsFoldedSpace(c)) {
      if (w != pszText && w[-1] != ' ') *w++ = ' ';
      ++r;
    } else if (c == '"') {
      bInQuotes = !bInQuotes;
      *w++ = c;
      ++r;
    } else if (c == '/' && r[1] == '/') {
      r += 2;
      if (bInQuotes) {
        // The comment ends at the quote that ends the quoted text.
        while (*r && *r != '"') ++r;
      } else {
        // One token goes: up to a separator that lies outside quotes.
        // Quotes in the dropped text still flip the state.
        while (*r && (bInQuotes || !IsTokenEnd(*r))) {
          if (*r == '"') bInQuotes = !bInQuotes;
          ++r;
        }
      }
    } else {
      *w++ = c;
      ++r;
    }
  }
  *w = 0;
}

// Quotes are removed first, then slashes are counted and the first colon splits the rest.
// "//W:640" gives key "/W", value "640" and disabled; "/A:b:c" keeps "b:c" as its value.
bool QebConfigFile::ParseOptionToken(const char* pszToken, Line& rLine) {
  XString strText;
  for (const char* p = pszToken; *p; ++p)
    if (*p != '"') strText += *p;
  const char* p = strText.c_str();
  uint32_t uSlashes = 0;
  while (*p == '/') {
    ++p;
    ++uSlashes;
  }
  const char* pColon = std::strchr(p, ':');
  const uint32_t uNameLength = pColon ? static_cast<uint32_t>(pColon - p) : static_cast<uint32_t>(std::strlen(p));
  // A bare "/" or "/:5" has no name and is refused before rLine is touched.
  if (uNameLength == 0) return false;
  rLine.strKey = "/";
  rLine.strKey += XString(p, uNameLength);
  rLine.strValue = pColon ? XString(pColon + 1) : XString();
  rLine.bDisabled = uSlashes > 1;
  rLine.strVerbatim = XString();
  return true;
}

void QebConfigFile::Reset(const char* pszPath) {
  m_strPath = pszPath;
  m_Lines.clear();
  m_uNumUsedLines = 0;
}

void QebConfigFile::Load(const char* pszPath, const char* pszText) {
  Reset(pszPath);
  if (!pszText) return;
  bool bReportedFull = false;
  const char* p = pszText;
  while (*p && m_Lines.size() < kMaxRememberedLines) {
    const char* pEnd = p;
    while (*pEnd && *pEnd != '\n' && *pEnd != '\r') ++pEnd;
    const char* pFirst = p;
    const char* pLast = pEnd;
    while (pFirst < pLast && IsBlank(*pFirst)) ++pFirst;
    while (pLast > pFirst && IsBlank(pLast[-1])) --pLast;
    if (pLast > pFirst) {
      const XString strLine(pFirst, static_cast<uint32_t>(pLast - pFirst));
      XCmdLine tokens;
      tokens.Parse(strLine.c_str());
      Line line;
      // A line holding several arguments stays verbatim as a whole. The second start test admits
      // options written entirely in quotes, the form FormatLine produces for values with blanks.
      const bool bOption = tokens.GetArgCount() == 1 && (strLine.c_str()[0] == '/' || strLine.StartsWith("\"/")) &&
                           ParseOptionToken(tokens.GetArg(0).c_str(), line);
      if (bOption && m_uNumUsedLines < kMaxConfigLines - 1) {
        m_Lines.push_back(line);
        ++m_uNumUsedLines;
      } else {
        if (bOption && !bReportedFull) {
          QEB_ASSERT(m_uNumUsedLines < kMaxConfigLines-1);
          bReportedFull = true;
        }
        Line verbatim;
        verbatim.strVerbatim = strLine;
        m_Lines.push_back(verbatim);
      }
    }
    // A run of line-end characters counts as one break, so empty lines are not remembered.
    p = pEnd;
    while (*p == '\n' || *p == '\r') ++p;
  }
}

// Disabled lines are found too, so check bDisabled. The pointer refers into the vector and stays
// valid only until lines are added or reloaded.
const QebConfigFile::Line* QebConfigFile::FindLine(const char* pszKey) const {
  if (!pszKey) return nullptr;
  for (const Line& rLine : m_Lines)
    if (!rLine.IsVerbatim() && rLine.strKey == pszKey) return &rLine;
  return nullptr;
}

bool QebConfigFile::SetValue(const char* pszKey, const char* pszValue) {
  QEB_ASSERT(pszKey != nullptr);
  if (!pszKey) return false;
  for (Line& rLine : m_Lines) {
    // The comparison is exact: pass the key in its stored form, with one leading slash.
    if (!rLine.IsVerbatim() && rLine.strKey == pszKey) {
      rLine.bDisabled = false;
      rLine.strValue = pszValue;
      return true;
    }
  }
  Line line;
  if (!ParseOptionToken(pszKey, line)) {
    QEB_ASSERT(false && "not an option key");
    return false;
  }
  line.strValue = pszValue;
  QEB_ASSERT(m_uNumUsedLines < kMaxConfigLines-1);
  // The limit of 19 option lines applies to new keys; an existing one can still be changed when
  // the table is full.
  if (m_uNumUsedLines >= kMaxConfigLines - 1) return false;
  m_Lines.push_back(line);
  ++m_uNumUsedLines;
  return true;
}

bool QebConfigFile::Disable(const char* pszKey) {
  for (Line& rLine : m_Lines) {
    if (!rLine.IsVerbatim() && rLine.strKey == pszKey) {
      // False here tells the caller that nothing changed and no rewrite of the file is needed.
      if (rLine.bDisabled) return false;
      rLine.bDisabled = true;
      return true;
    }
  }
  return false;
}

XString QebConfigFile::FormatLine(const Line& rLine) {
  if (rLine.IsVerbatim()) return rLine.strVerbatim;
  XString strText;
  // A disabled "/W" with value "640" comes out as "//W:640", which ParseOptionToken reads back as
  // disabled.
  if (rLine.bDisabled) strText += "/";
  strText += rLine.strKey.c_str();
  if (!rLine.strValue.IsEmpty()) {
    strText += ":";
    strText += rLine.strValue.c_str();
  }
  // Quoted when it holds white space, so that it reads back as one token.
  bool bBlank = false;
  for (const char* p = strText.c_str(); *p; ++p) bBlank = bBlank || IsBlank(*p);
  if (bBlank) {
    XString strQuoted("\"");
    strQuoted += strText.c_str();
    strQuoted += "\"";
    return strQuoted;
  }
  return strText;
}

XString QebConfigFile::FormatFile() const {
  XString strText;
  for (const Line& rLine : m_Lines) {
    strText += FormatLine(rLine).c_str();
    strText += "\r\n";
  }
  return strText;
}
