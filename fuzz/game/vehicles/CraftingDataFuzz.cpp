// Equipment "Ingredients" blocks (with their "Dismantle" block) and received
// "CraftingData" records as any bytes. The input is split at its first NUL:
// the text before is an ingredients block, the bytes after are records whose
// sizes the first byte of each chunk gives. A recipe stays within its
// ranges; a record of any size, team or equipment is refused or carried out
// without reading outside the tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/equipment/CraftingMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/CraftingRecipe.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/MatchSpecSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CraftingMan* s_pMan = [] {
    QebScript::Datum::InitSystem();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetIsNetworkGame(true);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    auto* p = new CraftingMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  QebAssertCapture capture;  // refusals are reported, not fatal
  const char* pText = reinterpret_cast<const char*>(data);
  const char* pSplit = static_cast<const char*>(std::memchr(pText, 0, size));
  const char* pEnd = pText + size;
  if (pSplit == nullptr) pSplit = pEnd;
  QebPtr<QebScript::Datum> pBlock = QebScript::Datum::Parse("Ingredients", pText, pSplit);
  CraftingRecipe recipe;
  recipe.SetEquipID(60);
  recipe.Load(pBlock.Get());
  if (!recipe.IsValid()) std::abort();
  if (std::strlen(recipe.GetDescriptionText()) >= CraftingRecipe::kDescriptionSize) std::abort();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pSplit == pEnd ? pEnd : pSplit + 1);
  const uint8_t* pStop = reinterpret_cast<const uint8_t*>(pEnd);
  while (p < pStop) {
    const uint32_t uWant = *p++;
    const uint32_t uLeft = static_cast<uint32_t>(pStop - p);
    const uint32_t uSize = uWant < uLeft ? uWant : uLeft;
    s_pMan->ReceiveNetEvent(p, uSize);
    p += uSize;
  }
  s_pMan->LogicUpdate(0.0f);
  if (s_pMan->GetReceivedCount() != 0) std::abort();
  for (int32_t t = 0; t < CraftingMan::kMaxTeamsPerRound; ++t)
    if (!s_pMan->GetTask(t).IsValid()) std::abort();
  return 0;
}
