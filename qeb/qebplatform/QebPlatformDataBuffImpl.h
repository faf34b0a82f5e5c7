// The platform stream over caller-given memory: one range, or two when the
// region wraps around a ring buffer (the second continues the first; a
// caller with one contiguous region passes an empty second range).
//
// A write or read that does not fit the current range goes on at the start
// of the second one; one that does not fit there fails, leaving the part
// that fitted copied and the stream in the second range. Limits: the
// ranges are not owned and must outlive the use.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataSizeImpl.h"

namespace QebPlatform {

class DataBuffImpl : public DataSizeImpl {
 public:
  explicit DataBuffImpl(DataDictImpl* pDict) : DataSizeImpl(pDict) {}

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataBuff; }

  // Starts over on [Head_1, Stop_1) then [Head_2, Stop_2), with size 0. A
  // range whose stop lies before its head is reported and taken as empty.
  void Reset(void* Head_1, void* Stop_1, void* Head_2, void* Stop_2);
  // One range only.
  void Reset(void* pHead, uint32_t uLength);

  bool Write(const void* pBuffer, uint32_t uLength) override;
  bool Read(void* pBuffer, uint32_t uLength) override;
  uint32_t GetBytesLeft() const override;

  using DataSizeImpl::Read;
  using DataSizeImpl::Write;

 private:
  bool Copy(void* pBuffer, uint32_t uLength, bool bWrite);

  uint8_t* m_pCursor = nullptr;
  uint32_t m_uRange = 0;
  uint8_t* m_pHead[2] = {nullptr, nullptr};
  uint8_t* m_pStop[2] = {nullptr, nullptr};
};

}  // namespace QebPlatform
