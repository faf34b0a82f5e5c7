#include "qeb/xutil/TelnetInput.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"

namespace {
constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
constexpr char kBackspace = 8;
}  // namespace

uint32_t TelnetInput::Append(const void* pData, uint32_t uSize) {
  uint32_t n = std::min(uSize, GetFreeSize());
  m_Buffer.append(static_cast<const char*>(pData), n);
  return n;
}

bool TelnetInput::ExtractCommands() {
  bool bCut = false;
  for (;;) {
    if (m_bSkipLineEnd && !m_Buffer.empty()) {
      if (m_Buffer[0] == '\n' || m_Buffer[0] == '\0') m_Buffer.erase(0, 1);
      m_bSkipLineEnd = false;
    }
    size_t n = m_Buffer.find('\r');
    if (n == std::string::npos) break;
    uint32_t uCommandLength = static_cast<uint32_t>(n);
    if (uCommandLength > kMaxCommandLength - 1) {
      QEB_ASSERT(uCommandLength < 255);
      bCut = true;
    }
    std::string line = m_Buffer.substr(0, std::min<size_t>(n, kMaxCommandLength));
    m_Buffer.erase(0, n + 1);
    m_bSkipLineEnd = true;
    m_Commands.push_back(RemoveControlSequences(line));
  }
  if (m_Buffer.size() >= kBufferSize) {
    m_Buffer.clear();
    bCut = true;
  }
  return bCut;
}

bool TelnetInput::PopCommand(std::string& rOut) {
  if (m_Commands.empty()) return false;
  rOut = std::move(m_Commands.front());
  m_Commands.pop_front();
  return true;
}

uint8_t TelnetInput::TakeKey() {
  while (!m_Buffer.empty()) {
    const uint8_t c = static_cast<uint8_t>(m_Buffer[0]);
    if (c == kSb) {
      size_t end = m_Buffer.find(static_cast<char>(kSe), 1);
      if (end == std::string::npos) return 0;
      m_Buffer.erase(0, end + 1);
      continue;
    }
    if (c >= kWill && c <= kDont) {
      if (m_Buffer.size() < 3) return 0;
      m_Buffer.erase(0, 3);
      continue;
    }
    m_Buffer.erase(0, 1);
    return c;
  }
  return 0;
}

void TelnetInput::Clear() {
  m_Buffer.clear();
  m_bSkipLineEnd = false;
}

std::string TelnetInput::RemoveControlSequences(const std::string& sLine) {
  std::string edited;
  edited.reserve(sLine.size());
  for (char c : sLine) {
    if (c == kBackspace) {
      if (!edited.empty()) edited.pop_back();
    } else {
      edited.push_back(c);
    }
  }
  std::string out;
  out.reserve(edited.size());
  for (size_t i = 0; i < edited.size();) {
    if (static_cast<uint8_t>(edited[i]) != kIac || i + 1 >= edited.size()) {
      out.push_back(edited[i++]);
      continue;
    }
    const uint8_t verb = static_cast<uint8_t>(edited[i + 1]);
    if (verb == kSb) {
      size_t end = edited.find(static_cast<char>(kSe), i + 2);
      i = end == std::string::npos ? edited.size() : end + 1;
    } else if (verb >= kWill && verb <= kDont) {
      i = std::min(edited.size(), i + 3);
    } else {
      out.push_back(edited[i++]);
    }
  }
  return out;
}
