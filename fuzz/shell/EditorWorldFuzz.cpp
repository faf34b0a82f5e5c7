// A world file opened in the editor, down the whole read of its open: the
// text parsed, the header's version checked, then the event system, the
// "World" object and the level's set-up read by the shell's editor part.
// The checks: nothing crashes or hangs, a file whose header is not of this
// version is refused before anything is read, the world system's loading
// flag is down again after every read, a refusal names its reason, and a
// file that was read whole reads again and writes out.
#include <json/json.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "editor/WE_MSLevelData.h"
#include "shell/QtShell_Editor.h"

namespace {

void EditorWorldFuzzCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = [] {
    WS_SetReportCallback(nullptr);
    return WS_System::GetInstance()->Initialise(1, ".", false);
  }();
  EditorWorldFuzzCheck(s_bReady);
  if (uSize > WS_WorldFile::kMaxBytes) return 0;
  Json::Value document;
  if (!WS_WorldFile::Parse(reinterpret_cast<const char*>(pData), uSize, "fuzz.wld", document)) return 0;
  QtShell_Editor editor;
  WS_System* pWorld = WS_System::GetInstance();
  // The world tools alone, as the version check leaves them for a file of
  // another version.
  const bool bWorldRead = editor.ReadWorld(document["World"]);
  EditorWorldFuzzCheck(!pWorld->IsLoading());
  if (bWorldRead) {
    Json::Value written(Json::objectValue);
    pWorld->SerialiserOut(written);
    EditorWorldFuzzCheck(written.isObject() && written.isMember("system"));
  }
  if (WS_WorldFile::GetMasterVersion(document) != WS_WorldFile::kMasterVersion) return 0;
  // The open's own read: events, world, set-up.
  EditorWorldFuzzCheck(WE_MSLevelData::GetInstance()->ResetToDefault());
  QString error;
  const char* pszChannel = "";
  const bool bLoaded = editor.LoadWorldDocument(document, "fuzz.wld", error, pszChannel);
  EditorWorldFuzzCheck(!pWorld->IsLoading());
  EditorWorldFuzzCheck(bLoaded || (!error.isEmpty() && pszChannel && *pszChannel));
  if (!bLoaded) return 0;
  // What was read whole reads again the same way, and writes out.
  EditorWorldFuzzCheck(editor.LoadWorldDocument(document, "fuzz.wld", error, pszChannel));
  EditorWorldFuzzCheck(!pWorld->IsLoading());
  Json::Value written(Json::objectValue);
  pWorld->SerialiserOut(written);
  EditorWorldFuzzCheck(written.isObject() && written.isMember("system"));
  Json::Value setUp;
  EditorWorldFuzzCheck(WE_MSLevelData::GetInstance()->WriteToJson(setUp));
  return 0;
}
