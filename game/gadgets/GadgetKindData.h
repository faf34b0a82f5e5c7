// The snapshot steps a gadget kind with a block of its own shares with the
// other kinds: its block stands in front of the base gadget's, a restore
// checks both before either is used (a bad one refuses both and keeps the
// current state), member names and checksum texts put the kind's part first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "game/match/BaseFlowLogic.h"

namespace GadgetKindData {

template <class Block>
uint32_t Restore(BaseGadget* pGadget, const char* pszClass, Block& rBlock, bool (*pfnIsValid)(const Block&),
                 const uint8_t* pIn) {
  constexpr uint32_t uOwn = sizeof(Block);
  Block incoming;
  std::memcpy(static_cast<void*>(&incoming), pIn, uOwn);
  BaseGadget::GadgetData base;
  std::memcpy(static_cast<void*>(&base), pIn + uOwn, BaseGadget::kOwnDataSize);
  if (!pfnIsValid(incoming) || !BaseGadget::IsValidData(base))
    return uOwn + pGadget->BaseGadget::GetDataSize();
  FlowData::Restore(pGadget, pszClass, &rBlock, pIn, uOwn);
  return uOwn + pGadget->BaseGadget::RestoreData(pIn + uOwn);
}

inline std::string MemberName(BaseGadget* pGadget, const char* pszClass, uint32_t uOwn, uint32_t uOffset) {
  if (uOffset < uOwn) return pszClass;
  return pGadget->BaseGadget::GetDataMemberName(uOffset - uOwn);
}

inline std::string ChecksumText(BaseGadget* pGadget, const void* pBlock, uint32_t uOwn) {
  std::string strBase;
  pGadget->BaseGadget::GetChecksumText(strBase);
  return FlowData::ChecksumText(pBlock, uOwn) + strBase;
}

}  // namespace GadgetKindData
