// The logical-data operations of the effect classes whose own block
// (kOwnDataSize bytes) stands in front of their base's data: size, save,
// compare, member names, checksum and checksum text, and the restore, which
// refuses a block from outside (a replay, a peer's repair) whole when the
// class's IsBlockValid does not accept it: the state then stays as it was.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

namespace EffectsData {

// " %08x " of the checksum, then the base's text.
std::string ChecksumText(uint32_t uChecksum, const std::string& strBase);

}  // namespace EffectsData

// Defines a class's logical-data methods so that its own block comes first and the base's data
// follows, with pointers and offsets moved past the block before the base is called: with a
// 244-byte block, offset 250 is the base's offset 6. kOwnDataSize must be the size of Block, since
// RestoreData copies that many bytes into a local of its type. That local is checked before Block
// is overwritten; a refused block is reported, yet the base still restores from its own bytes and
// the returned size is unchanged. GetDataChecksum covers the own block alone; the base's checksum
// appears only in the text.
#define EFFECTS_DATA_DEFINE(Class, Base, Block)                                                              \
  uint32_t Class::GetDataSize() { return HasLogicalData() ? kOwnDataSize + Base::GetDataSize() : 0u; }       \
  uint32_t Class::SaveData(uint8_t* pOut) {                                                                  \
    const uint32_t uOwn = LogicalData::SaveBlock(#Class, pOut, &Block, kOwnDataSize);                        \
    return uOwn + Base::SaveData(pOut + uOwn);                                                               \
  }                                                                                                          \
  void Class::StreamData(TickSums::Stream& rStream) {                                                        \
    rStream.Add(&Block, kOwnDataSize);                                                                       \
    Base::StreamData(rStream);                                                                               \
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
  }                                                                                                          \
  uint32_t Class::RestoreData(const uint8_t* pIn) {                                                          \
    uint32_t uRun = 0;                                                                                       \
    const uint8_t* pFrom = LogicalData::CheckBlockDesync(#Class, &Block, pIn, kOwnDataSize, IsDesyncReported(), &uRun); \
    decltype(Block) incoming;                                                                                \
    std::memcpy(&incoming, pFrom, kOwnDataSize);                                                             \
    if (IsBlockValid(incoming))                                                                              \
      std::memcpy(&Block, &incoming, kOwnDataSize);                                                          \
    else                                                                                                     \
      QebAssertFailed(#Class ".cpp", __LINE__, "IsBlockValid(incoming)");                                    \
    return kOwnDataSize + Base::RestoreData(pIn + kOwnDataSize);                                             \
  }
