#include "game/equipment/EquipData.h"

#include <algorithm>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/equipment/TweakCache.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/ScriptLock.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace EquipDataTable {

using QebScript::Datum;

// Raw pointers each holding one reference: the boot's load is never
// unloaded, and exit-time destructors must not release trees into a data
// system that is already gone.
Datum* g_apData[EquipEnum::kEquip_Max] = {};
int32_t g_nLoadCount = 0;

void MergeInto(Datum* pTarget, Datum* pDefaults) {
  // One hold of the data lock for the whole merge; the nodes' own reads
  // below only re-enter it.
  QebScript::ScriptLockGuard guard(Datum::GetLock());
  // Children appended here come from the defaults and are shared with other
  // trees: only the target's own children are merged into. They are read
  // once and looked up by name hash; within one hash they keep their order,
  // so a default merges into same-named children first to last.
  struct OwnChild {
    uint32_t uHash;
    uint32_t uIndex;
    Datum* pChild;
    QebScript::Token name;
  };
  const uint32_t uOwn = pTarget->GetChildCount();
  std::vector<OwnChild> own;
  own.reserve(uOwn);
  for (uint32_t t = 0; t < uOwn; ++t) {
    Datum* pChild = pTarget->GetChild(t);
    QebScript::Token name = pChild->GetName();
    own.push_back({name.GetHash(), t, pChild, name});
  }
  const auto byHashThenIndex = [](const OwnChild& a, const OwnChild& b) {
    return a.uHash != b.uHash ? a.uHash < b.uHash : a.uIndex < b.uIndex;
  };
  std::sort(own.begin(), own.end(), byHashThenIndex);
  const auto hashBelow = [](const OwnChild& a, uint32_t uHash) { return a.uHash < uHash; };

  const uint32_t uDefaults = pDefaults->GetChildCount();
  for (uint32_t d = 0; d < uDefaults; ++d) {
    Datum* pDefault = pDefaults->GetChild(d);
    const QebScript::Token name = pDefault->GetName();
    const uint32_t uHash = name.GetHash();
    bool bFound = false;
    for (auto it = std::lower_bound(own.begin(), own.end(), uHash, hashBelow);
         it != own.end() && it->uHash == uHash; ++it) {
      // Names compare without letter case.
      if (!(it->name == name)) continue;
      bFound = true;
      MergeInto(it->pChild, pDefault);
    }
    if (!bFound) pTarget->AddChild(pDefault);
  }
}

}  // namespace EquipDataTable

namespace EquipData {

using EquipDataTable::g_apData;
using EquipDataTable::g_nLoadCount;
using QebScript::Datum;

void MergeDefaults(Datum* pTarget, Datum* pDefaults) {
  if (pTarget != nullptr && pDefaults != nullptr) EquipDataTable::MergeInto(pTarget, pDefaults);
}

void Load() {
  if (g_nLoadCount++ != 0) return;
  for (Datum*& p : g_apData) p = nullptr;
  Datum::InitSystem();
  TweakCache::Initialise();
  QebPtr<Datum> pDefaults = Datum::Load("scripts:/scripts/equip/defaults.txt");
  if (!pDefaults) QebAssertFailed("EquipData", __LINE__, "pDefaults != 0");
  for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id) {
    XString path;
    path.Format("scripts:/scripts/equip/%s.txt", EquipEnum::GetEquipName(id));
    QebPtr<Datum> pTree = Datum::Load(path.c_str());
    if (!pTree) {
      // Reported (the reader has logged the file); the equipment still gets
      // a tree, so that its readers find the defaults rather than nothing.
      QebAssertFailed("EquipData", __LINE__, "g_Data[EquipID] != 0");
      pTree = new Datum();
    }
    pTree->SetName(EquipEnum::GetEquipName(id));
    MergeDefaults(pTree.Get(), pDefaults.Get());
    TweakCache::Register(pTree.Get());
    int iPoser = -1;
    while (const Datum* pPoser = pTree->FindChild("Poser", &iPoser)) TweakCache::Register(pPoser);
    g_apData[id] = pTree.Get();
    g_apData[id]->AddRef();
  }
}

void Unload() {
  if (g_nLoadCount == 0) return;
  if (--g_nLoadCount != 0) return;
  for (Datum*& p : g_apData) {
    if (p == nullptr) continue;
    TweakCache::Unregister(p);
    p->Release();
    p = nullptr;
  }
  TweakCache::Shutdown();
  Datum::ShutdownSystem();
}

int32_t GetLoadCount() { return g_nLoadCount; }

const Datum* GetDatum(int32_t id) {
  id = EquipEnum::GetSubstitutedID(id);
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(EquipEnum::kEquip_Max)) {
    QebAssertFailed("EquipData", __LINE__, "(0 <= EquipID) && (EquipID < kEquip_Max)");
    return nullptr;
  }
  return g_apData[id];
}

}  // namespace EquipData
