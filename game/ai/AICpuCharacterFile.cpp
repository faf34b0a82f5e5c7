/*
 * Reads CPU character numbers by block position and key name, with a fixed block to fall back on.
 * A reader first runs CheckFile, then gets its level's block and the fallback, and passes both to
 * ReadKey for each key.
 */
#include "game/ai/AICpuCharacterFile.h"

#include <cmath>

#include "game/ai/AIMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace AICpuCharacterFile {

const QebScript::Datum* GetBlock(const QebScript::Datum* pRoot, uint32_t uLevel) {
  return pRoot != nullptr && uLevel < pRoot->GetChildCount() ? pRoot->GetChild(uLevel) : nullptr;
}

const QebScript::Datum* GetFallback(const QebScript::Datum* pRoot) { return GetBlock(pRoot, 2u); }

float ReadKey(const QebScript::Datum* pBlock, const QebScript::Datum* pFallback, const char* pszKey) {
  const QebScript::Datum* pKey = pBlock != nullptr ? pBlock->FindChild(pszKey) : nullptr;
  // Only an absent key goes to the fallback. A key that is present but not a finite number gives
  // 0.
  if (pKey == nullptr && pFallback != nullptr) pKey = pFallback->FindChild(pszKey);
  float f = 0.0f;
  if (pKey == nullptr || QebScript::ToNumber(pKey, f) < 0 || !std::isfinite(f)) return 0.0f;
  return f;
}

bool CheckFile(const QebScript::Datum* pRoot, const char* pszReader) {
  if (pRoot == nullptr) {
    QebAssertFailed(pszReader, __LINE__, "Tweaks != 0");
    return false;
  }
  // A short file is reported but still accepted, since GetBlock answers null for the absent levels
  // and ReadKey copes with that.
  if (pRoot->GetChildCount() < kNumLevels)
    QebAssertFailed(pszReader, __LINE__, "Tweaks->GetChildCount() >= 5 && \"CpuCharacter needs five blocks\"");
  return true;
}

uint32_t GetCurrentLevel() {
  AIMan* pAI = AIMan::GetInstance();
  const int32_t id = pAI != nullptr ? pAI->GetCPUCharacterId() : 2;
  return id >= 0 && static_cast<uint32_t>(id) < kNumLevels ? static_cast<uint32_t>(id) : 2u;
}

}  // namespace AICpuCharacterFile
