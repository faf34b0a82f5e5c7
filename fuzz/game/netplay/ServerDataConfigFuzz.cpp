// "ServerDataConfig.txt" as the web-service client reads it: the text is
// parsed as a script data file, and every request it names has its path
// filled with the tokens the game's callers give and its slot key made.
#include <cstddef>
#include <cstdint>

#include "game/netplay/NetServer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"

namespace {
const bool s_bServerConfigStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const char* pText = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pConfig = QebScript::Datum::Parse("ServerDataConfig.txt", pText, pText + uSize);
  if (!pConfig) return 0;
  QebPtr<QebScript::Datum> pPairs = new QebScript::Datum;
  pPairs->Insert("<id>", "12");
  pPairs->Insert("<language_code>", "en");
  pPairs->Insert("<match_id>", "<id>");  // a replacement that holds another token
  const uint32_t uCount = pConfig->GetChildCount();
  for (uint32_t i = 0; i < uCount && i < 256; ++i) {
    const char* pszName = pConfig->GetChild(i)->GetNameText();
    if (!pszName) continue;
    XString path;
    if (!NetServer::FillPath(pConfig.Get(), pszName, pPairs.Get(), path)) continue;
    NetServer::RequestKey(pszName, path.c_str());
  }
  return 0;
}
