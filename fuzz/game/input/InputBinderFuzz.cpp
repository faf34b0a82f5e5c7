// A "Binder" node comes from a player's save data: loading it must never
// crash, whatever it nests or names, and what loads must save and load back
// to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/game/input/InputFuzzSupport.h"
#include "game/input/InputBinder.h"
#include "qeb/xbase/XString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = InputFuzzSupport::Initialise();
  (void)s_bReady;
  if (size > 16384) return 0;
  const char* pBegin = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> pNode = QebScript::Datum::Parse("binder", pBegin, pBegin + size);
  if (!pNode) return 0;
  QebPtr<InputBinder> pBinder = new InputBinder();
  pBinder->LoadFromDatum(pNode.Get());
  float fValue = 0.0f;
  for (uint32_t c = 0; c < InputSystem::GetChannelCount(); ++c) pBinder->GetChannelValue(c, &fValue);
  bool bConnected = false, bChanged = false;
  int32_t iArgument = -1;
  pBinder->PollSourceEvents(&bConnected, &bChanged, &iArgument);
  pBinder->ReplaceSource(InputSystem::FindSource("GamePad2"));
  const QebPtr<QebScript::Datum> pSaved = pBinder->ToDatum();
  QebPtr<InputBinder> pReloaded = new InputBinder();
  if (FAILED(pReloaded->LoadFromDatum(pSaved.Get()))) std::abort();
  const std::string strSaved = pSaved->ToText().c_str();
  if (strSaved != pReloaded->ToDatum()->ToText().c_str()) std::abort();
  return 0;
}
