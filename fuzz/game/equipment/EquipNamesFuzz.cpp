// Equipment and payload names from data and peers: any bytes give an id in
// range, and a found id's name has the length of the text that found it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* pszName = text.c_str();  // stops at the first NUL byte, as a C name does
  const size_t uLength = std::strlen(pszName);
  // The first byte chooses the reward flags, which redirect two names.
  EquipEnum::SetRewardBazookaActive(size > 0 && (data[0] & 1) != 0);
  EquipEnum::SetRewardGrenadeActive(size > 0 && (data[0] & 2) != 0);
  const int32_t iEquip = EquipEnum::FindEquipID(pszName);
  if (iEquip < 0 || iEquip > EquipEnum::kEquip_Max) std::abort();
  if (iEquip < EquipEnum::kEquip_Max && iEquip != EquipEnum::kEquip_GoldenBazooka &&
      iEquip != EquipEnum::kEquip_SilverGrenade && std::strlen(EquipEnum::GetEquipName(iEquip)) != uLength)
    std::abort();
  const int32_t iPayload = PayloadEnum::FindPayloadID(pszName);
  if (iPayload < 0 || iPayload > PayloadEnum::kPayload_Max) std::abort();
  if (iPayload < PayloadEnum::kPayload_Max && std::strlen(PayloadEnum::GetPayloadName(iPayload)) != uLength)
    std::abort();
  return 0;
}
