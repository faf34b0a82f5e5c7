// "DefaultKeybindings.txt" and "ControlRemap.txt" are data files: a new
// user's default bindings and the remap rules must come out of any content
// without a crash. The input's first byte picks the file.
#include <cstdint>
#include <string>

#include "fuzz/game/input/InputFuzzSupport.h"
#include "game/input/InputBinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = InputFuzzSupport::Initialise();
  (void)s_bReady;
  if (size < 1 || size > 16384) return 0;
  const bool bRemap = (data[0] & 1) != 0;
  const char* pBegin = reinterpret_cast<const char*>(data + 1);
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("bindings", pBegin, pBegin + size - 1);
  if (bRemap) {
    UserMan::SetControlRemapData(pFile.Get());
    for (uint32_t c = 0; c < InputSystem::GetChannelCount(); ++c) {
      UserMan::IsRemappable(InputSystem::GetChannelName(c), UserMan::RCT_Keyboard);
      UserMan::IsRemappable(InputSystem::GetChannelName(c), UserMan::RCT_GamePad);
    }
    UserMan::SetControlRemapData(nullptr);
    return 0;
  }
  UserMan::SetDefaultKeybindingsData(pFile.Get());
  const PeepIndex uPeep = UserMan::AddPeep();
  if (uPeep != UserMan::kInvalidPeep) {
    float fValue = 0.0f;
    for (uint32_t c = 0; c < InputSystem::GetChannelCount(); ++c) UserMan::GetPeepBinder(uPeep)->GetChannelValue(c, &fValue);
    UserMan::UpdatePeep(uPeep);
    UserMan::RemovePeep(uPeep);
  }
  UserMan::SetDefaultKeybindingsData(nullptr);
  return 0;
}
