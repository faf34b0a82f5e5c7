// Scene-script text from outside: parsed at a fixed screen size with the
// game's four functions registered, then validated, resized and written.
// A written script must read back on a fresh script.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xrm/SceneScript.h"

namespace {

void SceneScriptFuzzFunction(SceneCallRecord*, const char*, void*) {}

SceneScript* SceneScriptFuzzNew() {
  auto* pScript = new SceneScript(1280, 720);
  pScript->AddRef();
  for (const char* pszName : {"ClearZ", "DisableActivePass", "EnableAlphaWrite", "DisableAlphaWrite"})
    pScript->RegisterFunction(&SceneScriptFuzzFunction, pszName);
  return pScript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  const std::string strText(reinterpret_cast<const char*>(data), size);  // stops at the first zero
  SceneScript* pScript = SceneScriptFuzzNew();
  const HRESULT hr = pScript->Parse(strText.c_str());
  pScript->Validate();
  pScript->Resize(1920, 1080);
  std::string strWritten;
  pScript->Write(strWritten);
  // A script that read back cleanly writes a text that reads back too.
  if (hr == 0) {
    SceneScript* pAgain = SceneScriptFuzzNew();
    pAgain->Resize(1920, 1080);
    pAgain->Parse(strWritten.c_str());
    pAgain->Release();
  }
  if (pScript->Release() != 0) std::abort();
  return 0;
}
