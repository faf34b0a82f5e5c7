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

constexpr const char* kVehicleNames[VehicleData::kVehicleTypeCount] = {
    "None",         "Tank",         "Helicopter",         "Mech",         "BrumballCar",
    "StaticMachineGun", "StaticMortar", "StaticFlameThrower", "StaticSniper", "StaticDubstepGun",
};

}  // namespace VehicleDataTable

namespace VehicleData {

using QebScript::Datum;
using VehicleDataTable::g_Data;
using VehicleDataTable::g_nInitialiseCount;

const char* GetVehicleName(uint32_t uVehicleID) {
  return uVehicleID < kVehicleTypeCount ? VehicleDataTable::kVehicleNames[uVehicleID] : "";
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

void Initialise() {
  if (g_nInitialiseCount++ != 0) return;
  Datum::InitSystem();
  QebPtr<Datum> pDefaults = Datum::Load("scripts:/scripts/vehicles/defaults.txt");
  if (!pDefaults) QebAssertFailed("VehicleData", __LINE__, "pDefaults != 0");
  for (uint32_t id = 0; id < kVehicleTypeCount; ++id) {
    XString path;
    path.Format("scripts:/scripts/vehicles/%s.txt", GetVehicleName(id));
    QebPtr<Datum> pTree = Datum::Load(path.c_str());
    if (!pTree) {
      QebAssertFailed("VehicleData", __LINE__, "g_Data[VehicleID] != 0");
      continue;
    }
    pTree->SetName(GetVehicleName(id));
    MergeDefaults(pTree.Get(), pDefaults.Get());
    if (TweakCache::IsInitialised()) TweakCache::Register(pTree.Get());
    g_Data[id] = pTree.Get();
    g_Data[id]->AddRef();
  }
}

void Shutdown() {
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
  return uVehicleID < kVehicleTypeCount && RGIsVehicleEnabled(GetVehicleName(uVehicleID));
}

int32_t GetInitialiseCount() { return g_nInitialiseCount; }

const Datum* GetData(uint32_t uVehicleID) { return uVehicleID < kVehicleTypeCount ? g_Data[uVehicleID] : nullptr; }

}  // namespace VehicleData
