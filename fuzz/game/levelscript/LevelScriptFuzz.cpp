// Reads arbitrary text as a level's scripts with the game's spawners, actors
// and querists registered: whatever the file holds, every function reads
// its arguments within their bounds, the scripts write out as text that
// reads back to the same text, and stepping them through every event type
// (with no match running: every service missing) never crashes or hangs.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_GenericArg.h"
#include "common/eventsystem/ES_System.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "qeb/xbase/QebAssert.h"

namespace {

std::string WriteScripts(const ES_System& rSystem) {
  Json::Value out;
  rSystem.SerialiserOut(out);
  return Json::FastWriter().write(out);
}

void Quiet(const char*, const char*, int32_t, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  static const bool s_bInstalled = [] {
    QebSetAssertHook(&Quiet);
    ES_LevelScriptFunctions::Install();
    return true;
  }();
  (void)s_bInstalled;
  const char* pszBegin = reinterpret_cast<const char*>(pData);
  Json::Value root;
  try {
    if (!Json::Reader().parse(pszBegin, pszBegin + uSize, root, false)) return 0;
  } catch (const std::exception&) {
    return 0;  // nesting beyond the JSON library's limit
  }
  ES_System::DestroyInstance();
  ES_System* pSystem = ES_System::GetInstance();
  try {
    // A world file's member, or the scripts on their own (the library's
    // member lookup throws on anything but an object).
    const bool bWorld = root.isObject() && root.isMember("EventSystem");
    pSystem->SerialiserIn(bWorld ? root["EventSystem"] : root);
    for (uint32_t i = 0; i < pSystem->GetSequenceCount(); ++i) {
      const ES_EventSequence* pSequence = pSystem->GetSequence(i);
      for (uint32_t j = 0; j < pSequence->GetEventCount(); ++j)
        for (const ES_GenericArg& rArg : pSequence->GetEvent(j)->GetFunction()->GetArgs())
          if (std::strcmp(rArg.GetTypeName().c_str(), "XString") == 0 &&
              static_cast<const XString*>(rArg.GetValue())->GetLength() > ES_GenericArg::kMaxTextBytes)
            std::abort();
    }
    const std::string strFirst = WriteScripts(*pSystem);
    Json::Value again;
    if (!Json::Reader().parse(strFirst, again, false)) std::abort();
    pSystem->SerialiserIn(again);
    if (WriteScripts(*pSystem) != strFirst) std::abort();
    // A few updates of each type, the every-update ones with and without
    // the update flag.
    for (int32_t iStep = 0; iStep < 8; ++iStep)
      for (int32_t iType = 1; iType <= 4; ++iType) {
        pSystem->SetUpdateEnabled((iStep & 1) != 0);
        pSystem->Update(static_cast<float>(iStep) * 0.5f, iType);
      }
  } catch (const std::exception&) {
    std::abort();  // a malformed member escaped a reader
  }
  ES_System::DestroyInstance();
  return 0;
}
