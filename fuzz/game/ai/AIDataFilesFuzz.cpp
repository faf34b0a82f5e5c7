// The AI's three data files come from the data folder, which a player may
// edit: any text must load (or be refused) without a crash, and every
// value the planner then reads must be finite and in its range. The first
// byte picks the loader (priority weights, test settings, CPU characters),
// the rest is the file's text. The CPU character file is read by both
// the shot planner and the movement planner.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // missing files and blocks are reported, not fatal
  const char* pText = reinterpret_cast<const char*>(pData + 1);
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("fuzz", pText, pText + (uSize - 1));
  switch (pData[0] % 3) {
    case 0: {
      AIEquipPriorityList list(false);
      list.LoadWeights(pRoot.Get());
      for (int32_t e = 0; e < AIEquipPriorityList::kNumEquip; ++e) {
        if (!std::isfinite(list.GetWeight(0, e)) || !std::isfinite(list.GetWeight(1, e))) std::abort();
        list.AppendEntry(e, list.GetWeight(0, e), 0.5f);
      }
      int32_t iEquip = 0;
      uint32_t n = 0;
      while (list.GetListCount() > 0 && n++ < 200) {
        const uint32_t uBefore = list.GetListCount();
        // No random stream here: only negative entries can be picked.
        if (list.PickNextEquip(iEquip)) break;
        if (list.GetListCount() != uBefore - 1 || iEquip < 0 || iEquip >= AIEquipPriorityList::kNumEquip)
          std::abort();
      }
      break;
    }
    case 1: {
      AIEquipPriorityList list(false);
      list.LoadTestSettings(pRoot.Get());
      for (int32_t e = 0; e < AIEquipPriorityList::kNumEquip; ++e) {
        list.GetNumTestsPerWeapon(e);
        list.GetNumSimUpdatesPerWeapon(e);
      }
      break;
    }
    default: {
      AIShotMan man(false, 1);
      man.LoadShotScoreTweaks(pRoot.Get());
      for (uint32_t level = 0; level < AIShotMan::kNumCPULevels; ++level)
        for (const AIShotScore::Key& key : AIShotScore::kKeys)
          if (!std::isfinite(man.GetCPUScore(level).Slot(key.uOffset))) std::abort();
      // The node weights of the same file.
      AINodeMan nodes(pRoot.Get());
      for (uint32_t level = 0; level < AINodeMan::kNumCPULevels; ++level) {
        const AINodeScore& t = nodes.GetTweaks(level);
        for (uint32_t u = 0; u < AINodeScore::kNumSlots; ++u)
          if (!std::isfinite(t[u])) std::abort();
        const float c = t[AINodeScore::kJetPackToCrateChance];
        if (c < 0.0f || c > 1.0f) std::abort();
      }
      if (nodes.GetMaxFlyStartNodes() > AINodeMan::kMaxFlyStartNodesCap ||
          nodes.GetMaxFlyLandNodes() > AINodeMan::kMaxFlyLandNodesCap)
        std::abort();
      break;
    }
  }
  return 0;
}
