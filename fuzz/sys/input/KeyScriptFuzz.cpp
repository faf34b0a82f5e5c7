// Key scripts come from outside: any text is read or refused with a reason,
// and what is read holds only changes within the script's limits (keys,
// mouse buttons, wheel turns and moves, pads 0..9 with their buttons and
// axes within their ranges, quits, shots named as plain files), each clock's
// changes in its own order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sys/input/SysKeyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sys::KeyScript script;
  std::string strWhy;
  if (!script.Parse(text, strWhy)) {
    if (strWhy.rfind("line ", 0) != 0 || !script.GetChanges().empty() || !script.GetUiChanges().empty())
      std::abort();
    return 0;
  }
  if (script.GetChanges().size() + script.GetUiChanges().size() > sys::KeyScript::kMaxChanges) std::abort();
  for (const std::vector<sys::ScriptedKey>* pChanges : {&script.GetChanges(), &script.GetUiChanges()}) {
    const std::vector<sys::ScriptedKey>& changes = *pChanges;
    const bool bUi = pChanges == &script.GetUiChanges();
    for (size_t i = 0; i < changes.size(); ++i) {
      const sys::ScriptedKey& c = changes[i];
      if (c.uTick > sys::KeyScript::kMaxTick) std::abort();
      if (c.eKind == sys::ScriptedKey::kKey && c.uKey == 0) std::abort();
      if (c.eKind == sys::ScriptedKey::kMouseButton && c.uKey > 2) std::abort();
      const int32_t iMax = sys::KeyScript::kMaxMouseCounts;
      if (c.iX < -iMax || c.iX > iMax || c.iY < -iMax || c.iY > iMax) std::abort();
      if (c.eKind == sys::ScriptedKey::kMouseWheel && c.iX != c.iY) std::abort();
      if (i > 0 && changes[i].uTick < changes[i - 1].uTick) std::abort();
      if (c.bUiFrame != bUi) std::abort();
      const bool bPad = c.eKind >= sys::ScriptedKey::kPadButton;
      if (bPad && c.uPad >= sys::KeyScript::kMaxPads) std::abort();
      if (c.eKind == sys::ScriptedKey::kPadButton && c.uKey >= sys::kPadButtonCount) std::abort();
      if (c.eKind == sys::ScriptedKey::kQuit && (c.uKey != 0 || c.bPressed || c.iX != 0 || c.iY != 0)) std::abort();
      if (script.IsOnProgramClock() && !c.bUiFrame) std::abort();
      if (c.eKind == sys::ScriptedKey::kShot) {
        // A shot's file is a plain name of the screenshots folder.
        const std::string strFile = script.GetShotFileName(c);
        if (c.uShot >= script.GetShotCount() || strFile.size() < 5 ||
            strFile.size() > sys::KeyScript::kMaxShotName + 4 || strFile.find_first_of("/\\.") != strFile.size() - 4)
          std::abort();
      }
      if (c.eKind == sys::ScriptedKey::kPadAxis) {
        if (c.uKey >= sys::kPadAxisCount || !(c.fValue <= 1.0f)) std::abort();
        if (!(c.fValue >= (c.uKey >= sys::kFirstPadTriggerAxis ? 0.0f : -1.0f))) std::abort();
      }
    }
  }
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(sys::KeyScript::kMaxTick, due);
  if (due.size() != script.GetChanges().size() || !script.IsMatchDone()) std::abort();
  due.clear();
  script.TakeDueUi(sys::KeyScript::kMaxTick, due);
  if (due.size() != script.GetUiChanges().size() || !script.IsDone()) std::abort();
  return 0;
}
