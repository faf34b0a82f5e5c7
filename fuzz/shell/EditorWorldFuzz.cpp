// A world file opened in the editor: its text parsed as the editor's open
// does, then its "World" object read by the shell's editor part around the
// world system's reader. The checks: nothing crashes or hangs, the world
// system's loading flag is down again after every read, and a world that
// was read can be written out by the world system.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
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
  Json::Value document;
  if (!WS_WorldFile::Parse(reinterpret_cast<const char*>(pData), uSize, "fuzz.wld", document)) return 0;
  QtShell_Editor editor;
  const bool bRead = editor.ReadWorld(document["World"]);
  WS_System* pWorld = WS_System::GetInstance();
  EditorWorldFuzzCheck(!pWorld->IsLoading());
  if (bRead) {
    Json::Value written(Json::objectValue);
    pWorld->SerialiserOut(written);
    EditorWorldFuzzCheck(written.isObject() && written.isMember("system"));
  }
  return 0;
}
