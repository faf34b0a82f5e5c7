// A level's world file (".wld") whole, in the steps the loading scene takes
// with it: the JSON document, the match set-up text it carries (parsed, set
// up, repaired and locked as the loading scene does it), the world the
// baker builds from its "World" object and the event system of its
// "EventSystem" object. Any of them may be refused; none crashes.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "game/matchspec/MatchSpec.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "qeb/qebscript/Datum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    return true;
  }();
  (void)s_bStarted;
  const char* pszText = reinterpret_cast<const char*>(data);
  Json::Value document;
  if (!WS_WorldFile::Parse(pszText, size, "worlds:/Fuzz.wld", document)) return 0;
  if (!document.isObject()) std::abort();
  WS_WorldFile::CheckMaster(document, WS_WorldFile::kHost_Game);
  UICB_Scene_LoadingScreen::SetUpMatchFromWorldDocument("worlds:/Fuzz.wld", document);
  MatchSpec::Kill();
  if (document["World"].isObject()) {
    WS_System* pWorld = WS_System::GetInstance();
    pWorld->Initialise(2, "", false);
    (void)WS_WorldFile::ReadWorld(document, *pWorld);
    if (pWorld->IsLoading()) std::abort();
    WS_System::DestroyInstance();
  }
  if (document["EventSystem"].isObject()) {
    (void)ES_System::GetInstance()->SerialiserIn(document["EventSystem"]);
    ES_System::DestroyInstance();
  }
  return 0;
}
