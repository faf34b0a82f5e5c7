// The control remap data ("ControlRemap.txt") and a user's saved control
// map are data the remap screen reads and rewrites: from any content it
// must classify an action, write a captured input with the duplicates
// marked, and leave a map that writes out and reads back as it is. The
// input is the remap data, a line "%%", then the map; the first byte picks
// the action, the controller and the captured input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/game/input/InputFuzzSupport.h"
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"

namespace {

constexpr const char* kInputs[] = {"LeftX", "RightX", "LeftY", "ZAxis", "A", "B", "j", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = InputFuzzSupport::Initialise();
  (void)s_bReady;
  if (size < 2 || size > 16384) return 0;
  const uint8_t uPick = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t uSplit = text.find("\n%%\n");
  const std::string_view remap = uSplit == std::string_view::npos ? std::string_view() : text.substr(0, uSplit);
  const std::string_view map = uSplit == std::string_view::npos ? text : text.substr(uSplit + 4);

  QebPtr<QebScript::Datum> pRemap = QebScript::Datum::Parse("ControlRemap.txt", remap.data(), remap.data() + remap.size());
  QebPtr<QebScript::Datum> pMap = QebScript::Datum::Parse("ControlMap", map.data(), map.data() + map.size());
  UserMan::SetControlRemapData(pRemap.Get());
  if (pMap && pMap->GetChildCount() > 0) {
    namespace Remap = UICB_Scene_ControllerRemap;
    UICB_ControllerRemapData& rData = gUICB_ControllerRemap_DATA;
    Remap::Reset();
    rData.m_iControllerType = (uPick & 0x80) != 0 ? UserMan::RCT_GamePad : UserMan::RCT_Keyboard;
    rData.m_ControllerName = rData.m_iControllerType == UserMan::RCT_GamePad ? "GamePad" : "Keyboard";
    rData.m_ControlMap = pMap;
    rData.m_ActionMap = pMap->GetChild(static_cast<uint32_t>(uPick & 0x0F) % pMap->GetChildCount());
    if (!Remap::MapperUsesDevice(rData.m_ActionMap.Get(), rData.m_ControllerName.c_str(), 0)) {
      rData.m_iBindingKind = Remap::kKind_NoDeviceInput;
      rData.m_pPendingDataToChange[0] = Remap::FindDeviceAction(rData.m_ActionMap.Get(), rData.m_ControllerName.c_str());
    } else {
      QebPtr<QebScript::Datum> pCurrent = rData.m_ActionMap->Clone(true);
      Remap::ClassifyBinding(pCurrent.Get());
    }
    const char* pszInput = kInputs[(uPick >> 4) & 0x07];
    Remap::ApplyCapturedInput(pszInput, (uPick & 0x10) != 0 ? -0.75f : 0.75f);
    Remap::Reset();

    // What is written reads back as the same map.
    const XString written = pMap->ToText();
    QebPtr<QebScript::Datum> pBack = QebScript::Datum::Parse("ControlMap", written.c_str(), written.c_str() + std::strlen(written.c_str()));
    if (!pBack || std::strcmp(pBack->ToText().c_str(), written.c_str()) != 0) std::abort();
  }
  UserMan::SetControlRemapData(nullptr);
  return 0;
}
