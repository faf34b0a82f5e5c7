#include "game/vehicles/VehicleData.h"

#include "game/equipment/TweakCache.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace VehicleDataTable {

using QebScript::Datum;

// Raw pointers each holding one reference: exit-time destructors must not
// release trees into a data system that is already gone.
Datum* g_Data[VehicleData::kVehicleTypeCount] = {};
int32_t g_nInitialiseCount = 0;

}  // namespace VehicleDataTable

namespace VehicleData {

using QebScript::Datum;
using VehicleDataTable::g_Data;
using VehicleDataTable::g_nInitialiseCount;

const char* GetVehicleName(uint32_t uVehicleID) {
  return uVehicleID < kVehicleTypeCount ? VehicleEnum::GetName(static_cast<int32_t>(uVehicleID)) : "";
}

void MergeDefaults(Datum* pTarget, Datum* pDefaults) {
  if (pTarget == nullptr || pDefaults == nullptr) return;
  for (int d = 0; d < static_cast<int>(pDefaults->GetChildCount()); ++d) {
    Datum* pDefault = pDefaults->GetChild(d);
    const QebScript::Token name = pDefault->GetName();
    // The search runs over the target as it grows: a second same-named
    // default merges into the first one that was just attached.
    int iSearch = -1;
    Datum* pMatch = pTarget->FindChild(name, &iSearch);
    if (pMatch == nullptr) {
      pTarget->AddChild(pDefault);
      continue;
    }
    while (pMatch != nullptr) {
      // Merging a shared node into itself would only add nothing.
      if (pMatch != pDefault) MergeDefaults(pMatch, pDefault);
      pMatch = pTarget->FindChild(name, &iSearch);
    }
  }
}

void Load() {
  if (g_nInitialiseCount++ != 0) return;
  Datum::InitSystem();
  // A missing defaults file leaves every kind with its own tree (the load
  // reports the path to the log).
  QebPtr<Datum> pDefaults = Datum::Load("scripts:/scripts/vehicles/defaults.txt");
  if (!pDefaults) QebAssertFailed("VehicleData", __LINE__, "pDefaults != 0");
  for (uint32_t id = 0; id < kVehicleTypeCount; ++id) {
    XString path;
    path.Format("scripts:/scripts/vehicles/%s.txt", GetVehicleName(id));
    QebPtr<Datum> pTree = Datum::Load(path.c_str());
    if (!pTree) {
      // A missing kind file would leave the kind without data, and every
      // vehicle of the kind reading nothing: it takes the defaults instead.
      QebAssertFailed("VehicleData", __LINE__, "g_Data[VehicleID] != 0");
      pTree = new Datum;
    }
    pTree->SetName(GetVehicleName(id));
    MergeDefaults(pTree.Get(), pDefaults.Get());
    if (TweakCache::IsInitialised()) TweakCache::Register(pTree.Get());
    g_Data[id] = pTree.Get();
    g_Data[id]->AddRef();
  }
}

void Unload() {
  if (g_nInitialiseCount == 0) return;
  if (--g_nInitialiseCount > 0) return;
  for (Datum*& p : g_Data) {
    if (p != nullptr) {
      if (TweakCache::IsInitialised()) TweakCache::Unregister(p);
      p->Release();
    }
    p = nullptr;
  }
  Datum::ShutdownSystem();
}

bool IsEnabled(uint32_t uVehicleID) {
  return uVehicleID < kVehicleTypeCount && VehicleEnum::IsVehicleEnabled(static_cast<int32_t>(uVehicleID));
}

int32_t GetLoadCount() { return g_nInitialiseCount; }

const Datum* GetDatum(int32_t iVehicleID) {
  if (!(0 <= iVehicleID && iVehicleID < static_cast<int32_t>(kVehicleTypeCount))) {
    QebAssertFailed("VehicleData", __LINE__, "(0 <= VehicleID) && (VehicleID < kVehicleTypeCount)");
    return nullptr;
  }
  return g_Data[iVehicleID];
}

}  // namespace VehicleData
