#include "qeb/xutil/TelnetInput.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/IXDataBuffer.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XCircularBuffer.h"

namespace {
constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;
constexpr char kBackspace = 8;

struct Regions {
  const uint8_t* p[2] = {nullptr, nullptr};
  uint32_t n[2] = {0, 0};
};

Regions GetRegions(IXDataBuffer* pBuffer) {
  Regions r;
  if (!pBuffer) return r;
  const void* p0 = nullptr;
  const void* p1 = nullptr;
  if (SysFailed(pBuffer->GetReadRegions(&p0, &r.n[0], &p1, &r.n[1]))) return Regions();
  r.p[0] = static_cast<const uint8_t*>(p0);
  r.p[1] = static_cast<const uint8_t*>(p1);
  if (!r.p[0]) r.n[0] = 0;
  if (!r.p[1]) r.n[1] = 0;
  return r;
}
}  // namespace

IXDataBuffer* TelnetInput::CreateBuffer() {
  IXUnknown* pUnknown = nullptr;
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pUnknown = pQebmo->CreateObject(CLSID_XCircularBuffer);
  if (!pUnknown) pUnknown = XCircularBuffer::c_class.CreateInstance();
  if (!pUnknown) return nullptr;
  IXDataBuffer* pBuffer = nullptr;
  pUnknown->AddRef();
  if (SysFailed(pUnknown->QueryInterface(IID_IXDataBuffer, reinterpret_cast<void**>(&pBuffer))))
    pBuffer = nullptr;
  pUnknown->Release();
  // The console relies on the buffer's classic size, whatever made it.
  if (pBuffer && pBuffer->GetFreeSize() + pBuffer->GetUsedSize() != kBufferSize &&
      SysFailed(pBuffer->SetCapacity(kBufferSize, nullptr))) {
    pBuffer->Release();
    pBuffer = nullptr;
  }
  return pBuffer;
}

TelnetInput::TelnetInput() : m_pBuffer(CreateBuffer()) {}

TelnetInput::~TelnetInput() {
  if (m_pBuffer) m_pBuffer->Release();
}

uint32_t TelnetInput::GetFreeSize() const { return m_pBuffer ? m_pBuffer->GetFreeSize() : 0; }

uint32_t TelnetInput::GetUsedSize() const { return m_pBuffer ? m_pBuffer->GetUsedSize() : 0; }

uint32_t TelnetInput::Append(const void* pData, uint32_t uSize) {
  if (!m_pBuffer || !pData || uSize == 0) return 0;
  uint32_t uWritten = 0;
  m_pBuffer->Write(pData, uSize, &uWritten);
  return uWritten;
}

int64_t TelnetInput::Find(uint8_t uByte, uint32_t uFrom) const {
  const Regions r = GetRegions(m_pBuffer);
  uint32_t uBase = 0;
  for (int i = 0; i < 2; ++i) {
    if (r.n[i] != 0 && uFrom < uBase + r.n[i]) {
      const uint32_t uStart = uFrom > uBase ? uFrom - uBase : 0;
      const void* pHit = std::memchr(r.p[i] + uStart, uByte, r.n[i] - uStart);
      if (pHit) return static_cast<int64_t>(uBase) + (static_cast<const uint8_t*>(pHit) - r.p[i]);
    }
    uBase += r.n[i];
  }
  return -1;
}

uint8_t TelnetInput::At(uint32_t uPosition) const {
  const Regions r = GetRegions(m_pBuffer);
  if (uPosition < r.n[0]) return r.p[0][uPosition];
  uPosition -= r.n[0];
  return uPosition < r.n[1] ? r.p[1][uPosition] : 0;
}

void TelnetInput::Consume(uint32_t uSize) {
  if (m_pBuffer && uSize != 0) m_pBuffer->Consume(uSize, nullptr);
}

bool TelnetInput::ExtractCommands() {
  bool bCut = false;
  for (;;) {
    if (m_bSkipLineEnd && !IsEmpty()) {
      const uint8_t c = At(0);
      if (c == '\n' || c == '\0') Consume(1);
      m_bSkipLineEnd = false;
    }
    const int64_t iFound = Find('\r', 0);
    if (iFound < 0) break;
    const uint32_t uCommandLength = static_cast<uint32_t>(iFound);
    if (uCommandLength > kMaxCommandLength - 1) {
      QEB_ASSERT(uCommandLength < 255);
      bCut = true;
    }
    std::string line(std::min(uCommandLength, kMaxCommandLength), '\0');
    uint32_t uRead = 0;
    if (!line.empty()) m_pBuffer->Read(line.data(), static_cast<uint32_t>(line.size()), &uRead, false);
    line.resize(uRead);
    Consume(uCommandLength + 1);
    m_bSkipLineEnd = true;
    m_Commands.push_back(RemoveControlSequences(line));
  }
  if (m_pBuffer && GetFreeSize() == 0 && !IsEmpty()) {
    Clear();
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
  while (!IsEmpty()) {
    const uint8_t c = At(0);
    if (c == kSb) {
      const int64_t iEnd = Find(kSe, 1);
      if (iEnd < 0) return 0;
      Consume(static_cast<uint32_t>(iEnd) + 1);
      continue;
    }
    if (c >= kWill && c <= kDont) {
      if (GetUsedSize() < 3) return 0;
      Consume(3);
      continue;
    }
    Consume(1);
    return c;
  }
  return 0;
}

void TelnetInput::Clear() {
  Consume(GetUsedSize());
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
