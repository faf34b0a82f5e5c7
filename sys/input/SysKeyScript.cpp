#include "sys/input/SysKeyScript.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sys {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of the line (empty at its end).
std::string_view NextWord(std::string_view& rLine) {
  size_t uStart = 0;
  while (uStart < rLine.size() && IsSpace(rLine[uStart])) ++uStart;
  size_t uEnd = uStart;
  while (uEnd < rLine.size() && !IsSpace(rLine[uEnd])) ++uEnd;
  const std::string_view word = rLine.substr(uStart, uEnd - uStart);
  rLine.remove_prefix(uEnd);
  return word;
}

// A whole number no greater than uMax: decimal, or hexadecimal after "0x".
bool ParseNumber(std::string_view word, uint32_t uMax, bool bHexAllowed, uint32_t& rValue) {
  uint32_t uBase = 10;
  if (bHexAllowed && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    uBase = 16;
    word.remove_prefix(2);
  }
  if (word.empty() || word.size() > 10) return false;
  uint64_t uValue = 0;
  for (const char c : word) {
    uint32_t uDigit = 0;
    if (c >= '0' && c <= '9')
      uDigit = static_cast<uint32_t>(c - '0');
    else if (uBase == 16 && c >= 'a' && c <= 'f')
      uDigit = static_cast<uint32_t>(c - 'a' + 10);
    else if (uBase == 16 && c >= 'A' && c <= 'F')
      uDigit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    uValue = uValue * uBase + uDigit;
    if (uValue > uMax) return false;
  }
  rValue = static_cast<uint32_t>(uValue);
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = a[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (ca != b[i]) return false;
  }
  return true;
}

// A signed whole number of at most uMax in size.
bool ParseSigned(std::string_view word, uint32_t uMax, int32_t& rValue) {
  const bool bNegative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  uint32_t u = 0;
  if (!ParseNumber(word, uMax, false, u)) return false;
  rValue = bNegative ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
  return true;
}

bool Fail(std::string& strWhy, uint32_t uLine, const char* pszWhat) {
  char szText[160];
  std::snprintf(szText, sizeof(szText), "line %u: %s", uLine, pszWhat);
  strWhy = szText;
  return false;
}

}  // namespace

bool KeyScript::Parse(std::string_view text, std::string& strWhy) {
  m_Changes.clear();
  m_uNext = 0;
  std::vector<ScriptedKey> changes;
  uint32_t uLine = 0;
  while (!text.empty()) {
    ++uLine;
    const size_t uEnd = text.find('\n');
    std::string_view line = text.substr(0, uEnd);
    text.remove_prefix(uEnd == std::string_view::npos ? text.size() : uEnd + 1);
    if (const size_t uHash = line.find('#'); uHash != std::string_view::npos) line = line.substr(0, uHash);
    const std::string_view tick = NextWord(line);
    if (tick.empty()) continue;
    const std::string_view key = NextWord(line);
    ScriptedKey change;
    uint32_t uKey = 0;
    if (!ParseNumber(tick, kMaxTick, false, change.uTick))
      return Fail(strWhy, uLine, "the tick must be a whole number from 0 to 100000000");
    if (EqualsNoCase(key, "mouse")) {
      const std::string_view what = NextWord(line);
      const std::string_view first = NextWord(line);
      const std::string_view second = NextWord(line);
      if (EqualsNoCase(what, "wheel")) {
        change.eKind = ScriptedKey::kMouseWheel;
        if (!ParseSigned(first, kMaxMouseCounts, change.iX) || !second.empty())
          return Fail(strWhy, uLine, "a wheel turn is one whole number from -100000 to 100000");
        change.iY = change.iX;
      } else if (EqualsNoCase(what, "move")) {
        change.eKind = ScriptedKey::kMouseMove;
        if (!ParseSigned(first, kMaxMouseCounts, change.iX) || !ParseSigned(second, kMaxMouseCounts, change.iY))
          return Fail(strWhy, uLine, "a mouse move is two whole numbers from -100000 to 100000");
      } else {
        change.eKind = ScriptedKey::kMouseButton;
        if (EqualsNoCase(what, "left"))
          change.uKey = 0;
        else if (EqualsNoCase(what, "right"))
          change.uKey = 1;
        else if (EqualsNoCase(what, "middle"))
          change.uKey = 2;
        else
          return Fail(strWhy, uLine, "the mouse's change is a button (left, right, middle), \"wheel\" or \"move\"");
        if (EqualsNoCase(first, "down"))
          change.bPressed = true;
        else if (!EqualsNoCase(first, "up"))
          return Fail(strWhy, uLine, "the state must be \"down\" or \"up\"");
        if (!second.empty()) return Fail(strWhy, uLine, "a change is a tick, a key and a state, and no more");
      }
      if (!NextWord(line).empty()) return Fail(strWhy, uLine, "a change is a tick, a key and a state, and no more");
      if (changes.size() >= kMaxChanges) return Fail(strWhy, uLine, "a script holds at most 65536 changes");
      changes.push_back(change);
      continue;
    }
    const std::string_view state = NextWord(line);
    if (!ParseNumber(key, 255, true, uKey) || uKey == 0)
      return Fail(strWhy, uLine, "the key must be an engine key code from 1 to 255");
    change.uKey = static_cast<uint8_t>(uKey);
    if (EqualsNoCase(state, "down"))
      change.bPressed = true;
    else if (EqualsNoCase(state, "up"))
      change.bPressed = false;
    else
      return Fail(strWhy, uLine, "the state must be \"down\" or \"up\"");
    if (!NextWord(line).empty())
      return Fail(strWhy, uLine, "a change is a tick, a key and a state, and no more");
    if (changes.size() >= kMaxChanges) return Fail(strWhy, uLine, "a script holds at most 65536 changes");
    changes.push_back(change);
  }
  std::stable_sort(changes.begin(), changes.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.uTick < b.uTick; });
  m_Changes = std::move(changes);
  strWhy.clear();
  return true;
}

void KeyScript::TakeDue(uint32_t uTick, std::vector<ScriptedKey>& rOut) {
  while (m_uNext < m_Changes.size() && m_Changes[m_uNext].uTick <= uTick)
    rOut.push_back(m_Changes[m_uNext++]);
}

}  // namespace sys
