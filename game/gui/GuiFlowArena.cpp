#include "game/gui/GuiFlowArena.h"

#include <cstdlib>
#include <cstring>

#include "game/gui/GuiFileBytes.h"
#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

// The link sits in the buffer's last bytes.
uint8_t*& FlowArenaLink(uint8_t* pBuffer) {
  return *reinterpret_cast<uint8_t**>(pBuffer + FlowArena::kBufferSize - sizeof(uint8_t*));
}

constexpr uint32_t kFlowArenaLinkSize = static_cast<uint32_t>(sizeof(uint8_t*));

}  // namespace

FlowArena::~FlowArena() {
  while (m_pBuffs) {
    uint8_t* pPrevious = FlowArenaLink(m_pBuffs);
    std::free(m_pBuffs);
    m_pBuffs = pPrevious;
  }
}

void* FlowArena::Allocate(uint32_t uSize) {
  // Rounded up to 8 so pointers in what is handed out stay aligned.
  const uint32_t uRounded = (uSize + 7u) & ~7u;
  if (uSize > kLargestRequest) {
    QebAssertFailed(__FILE__, __LINE__, m_pszFault);
    return nullptr;
  }
  if (m_pBuffs == nullptr || static_cast<uint32_t>(m_pAlloc - m_pBuffs) < uRounded) {
    // malloc's blocks are aligned for any pointer.
    auto* pBuffer = static_cast<uint8_t*>(std::malloc(kBufferSize));
    if (pBuffer == nullptr) return nullptr;
    FlowArenaLink(pBuffer) = m_pBuffs;
    m_pBuffs = pBuffer;
    m_pAlloc = pBuffer + kBufferSize - kFlowArenaLinkSize;
    ++m_uBuffers;
  }
  m_pAlloc -= uRounded;
  std::memset(m_pAlloc, 0, uRounded);
  return m_pAlloc;
}

}  // namespace Gui
