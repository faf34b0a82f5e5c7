#include "game/ai/AICpuCharacterFile.h"

#include <cmath>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace AICpuCharacterFile {

const QebScript::Datum* GetBlock(const QebScript::Datum* pRoot, uint32_t uLevel) {
  return pRoot != nullptr && uLevel < pRoot->GetChildCount() ? pRoot->GetChild(uLevel) : nullptr;
}

const QebScript::Datum* GetFallback(const QebScript::Datum* pRoot) { return GetBlock(pRoot, 2u); }

float ReadKey(const QebScript::Datum* pBlock, const QebScript::Datum* pFallback, const char* pszKey) {
  const QebScript::Datum* pKey = pBlock != nullptr ? pBlock->FindChild(pszKey) : nullptr;
  if (pKey == nullptr && pFallback != nullptr) pKey = pFallback->FindChild(pszKey);
  float f = 0.0f;
  if (pKey == nullptr || QebScript::ToNumber(pKey, f) < 0 || !std::isfinite(f)) return 0.0f;
  return f;
}

}  // namespace AICpuCharacterFile
