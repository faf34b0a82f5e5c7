// A platform gamer: its 64-bit gamer code and ban mask. Both are fixed when
// the gamer is made, so the object is read from any thread without a lock.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

class GamerImpl : public ObjectImpl {
 public:
  GamerImpl(uint64_t uCode, uint32_t uBanMask) : m_uCode(uCode), m_uBanMask(uBanMask) {}

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Gamer; }

  uint64_t GetCode() const { return m_uCode; }
  uint32_t GetBanMask() const { return m_uBanMask; }

 private:
  uint64_t m_uCode;
  uint32_t m_uBanMask;
};

}  // namespace QebPlatform
