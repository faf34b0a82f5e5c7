// The logical-data operations of the effect classes whose own block
// (kOwnDataSize bytes) stands in front of their base's data: size, save,
// compare, member names, checksum and checksum text. Each class writes its
// own RestoreData, since what a restored block must satisfy differs.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/LogicalData.h"

namespace EffectsData {

// " %08x " of the checksum, then the base's text.
std::string ChecksumText(uint32_t uChecksum, const std::string& strBase);

}  // namespace EffectsData

#define EFFECTS_DATA_DEFINE(Class, Base, Block)                                                              \
  uint32_t Class::GetDataSize() { return HasLogicalData() ? kOwnDataSize + Base::GetDataSize() : 0u; }       \
  uint32_t Class::SaveData(uint8_t* pOut) {                                                                  \
    const uint32_t uOwn = LogicalData::SaveBlock(#Class, pOut, &Block, kOwnDataSize);                        \
    return uOwn + Base::SaveData(pOut + uOwn);                                                               \
  }                                                                                                          \
  uint32_t Class::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,           \
                              uint32_t uFrame) {                                                             \
    const uint32_t uOwn =                                                                                    \
        LogicalData::CompareBlock(#Class, pThis, pOther, kOwnDataSize, IsDesyncReported(), pDifferences, uFrame); \
    return uOwn + Base::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);                      \
  }                                                                                                          \
  std::string Class::GetDataMemberName(uint32_t uOffset) {                                                   \
    if (uOffset < kOwnDataSize) return #Class;                                                               \
    return Base::GetDataMemberName(uOffset - kOwnDataSize);                                                  \
  }                                                                                                          \
  uint32_t Class::GetDataChecksum() { return LogicalData::Checksum(&Block, kOwnDataSize); }                  \
  void Class::GetChecksumText(std::string& strOut) {                                                         \
    std::string strBase;                                                                                     \
    Base::GetChecksumText(strBase);                                                                          \
    strOut = EffectsData::ChecksumText(GetDataChecksum(), strBase);                                          \
  }
