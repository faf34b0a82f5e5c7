// WindowTarg: the fixed-size byte ring of one stream direction of a peer
// socket. The used region runs from the read head, the free region from the
// write head; each may wrap once at the end of the buffer. Bytes are placed
// into the free region at any offset (Poke) before they are committed, so
// that data arriving out of order waits where it belongs.
//
// A bound that a caller breaks is reported with its condition and the
// operation goes on with what fits, never beyond the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

class WindowTarg : public ObjectImpl {
 public:
  explicit WindowTarg(uint32_t uSize);
  ~WindowTarg() override = default;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Window; }

  uint32_t GetCapacity() const { return static_cast<uint32_t>(m_Buffer.size()); }
  uint32_t GetFreeSize() const { return GetCapacity() - m_uUsed; }
  uint32_t GetUsedSize() const { return m_uUsed; }
  // At most two regions each; all four are null when there is none.
  void GetFreeRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2);
  void GetUsedRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2);
  // Copies out of the used region from Offs, across the wrap.
  void Peek(uint32_t Offs, void* pDestination, uint32_t Size) const;
  // Copies into the free region at Offs from the write head; the used size
  // does not change.
  void Poke(uint32_t Offs, const void* pSource, uint32_t Size);
  // Drops bytes from the front of the used region.
  void Skip(uint32_t Size);
  // Turns the first bytes of the free region into used bytes.
  void Commit(uint32_t Size);

 private:
  void Regions(uint32_t uStart, uint32_t uSize, uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2,
               uint8_t** Stop_2);
  void Copy(uint32_t uStart, uint8_t* pOut, uint32_t uSize) const;

  std::vector<uint8_t> m_Buffer;
  uint32_t m_uRead = 0;
  uint32_t m_uUsed = 0;
};

}  // namespace QebPlatform
