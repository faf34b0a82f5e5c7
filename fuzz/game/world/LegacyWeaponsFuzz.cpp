// The hot keys' 120-byte block comes from replays and peers, and their input
// callback takes whatever the routing hands on. The first byte chooses: even
// overlays the block and restores it; odd reads the rest as messages (kind,
// channel, value) and then runs a tick. Either way the state that follows
// must keep the section and column inside the tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/input/InputSystem.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  static LegacyWeapons* s_pWeapons = [] {
    for (const char* psz : {"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon5", "Weapon6", "Weapon7", "Weapon8"})
      InputSystem::AddChannel(psz);
    LegacyWeapons* p = LegacyWeapons::GetInstance();
    p->Initialize();
    return p;
  }();
  if (uSize == 0) return 0;
  std::vector<uint8_t> good;
  if ((pData[0] & 1) == 0) {
    good = FuzzRestoreOverlay(*s_pWeapons, pData + 1, uSize - 1, LegacyWeapons::kOwnDataSize);
  } else {
    good.resize(s_pWeapons->GetDataSize());
    s_pWeapons->SaveData(good.data());
    for (size_t i = 1; i + 6 <= uSize; i += 6) {
      LogicalGuiInput::Event e;
      e.m_Kind = static_cast<int8_t>(pData[i]);
      e.m_Channel = static_cast<int8_t>(pData[i + 1]);
      uint32_t uBits;
      std::memcpy(&uBits, pData + i + 2, 4);
      std::memcpy(&e.m_Value, &uBits, 4);
      s_pWeapons->OnInput(e);
    }
  }
  s_pWeapons->LogicUpdate(0.0f);
  if (!LegacyWeapons::IsValidBlock(s_pWeapons->GetData())) std::abort();
  for (uint32_t s = 0; s < LegacyWeapons::kTotalSections; ++s)
    for (uint32_t c = 0; c < LegacyWeapons::kSectionSize; ++c) s_pWeapons->GetSectionEntry(s, c);
  s_pWeapons->RestoreData(good.data());
  return 0;
}
