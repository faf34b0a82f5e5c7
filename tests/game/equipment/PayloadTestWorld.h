// A match-shaped world for the payload kinds' tests: the task tree with the
// payload manager under its root, the main physics manager with its masks,
// the source tree's equipment data and a repaired match specification.
// The physics manager stays outside the tree, so nothing moves unless a
// test moves it; ticks run through the task manager's own walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EquipTestSupport.h"
#include "game/audio/BaseSound.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace payload_test_world {

// Payloads with sounds make them by class, as the program registers it; a
// world made after this call has them.
inline void RegisterSoundClass() {
  if (Qebmo::GetInstance()->FindClass(*BaseSound::c_class.GetClassId()) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
}

// The source tree's equipment data, read once for the worlds of one test
// suite: a world that changes none of it leaves it loaded for the next
// (reading and merging every kind's file is most of a world's making). A
// world whose hook or test changes a setting (SetTweak) has the data read
// afresh and drops it when it goes; in a test program the suite's end
// drops it too (KeptEquipDataDropper.cpp), so a suite that reads its own
// files finds nothing loaded.
struct KeptEquipData {
  bool bHeld = false;     // one load reference, held between worlds
  bool bChanged = false;  // a setting of the loaded data was changed
  static KeptEquipData& Get() {
    static KeptEquipData kept;
    return kept;
  }
  void Drop() {
    if (bHeld)
      while (EquipData::GetLoadCount() > 0) EquipData::Unload();
    bHeld = false;
    bChanged = false;
  }
};

class PayloadTestWorld {
 public:
  // The hook runs once the equipment data is loaded, before the pooled
  // payloads read it (a test's own settings for a kind).
  explicit PayloadTestWorld(const std::function<void()>& beforePools = {}) {
    equiptest::MountScripts();
    KeptEquipData& kept = KeptEquipData::Get();
    // Something unloaded the kept data, or this world changes it: read anew.
    if (kept.bHeld && (beforePools || kept.bChanged || EquipData::GetLoadCount() == 0)) kept.Drop();
    if (!kept.bHeld && !beforePools) {
      EquipData::Load();
      kept.bHeld = true;
    }
    EquipData::Load();
    if (beforePools) {
      kept.bChanged = true;
      beforePools();
    }
    matchspec_test::OpenRepairedForEdit();
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pPhysics = std::make_unique<physics_world_test::PhysicsWorld>();
    // Explosions reach the main physics manager as they do in the program.
    PhysicsMan::InstallStartUpHooks(nullptr);
    ExplosionMan::InstallStartUpHooks(nullptr);
    m_pActivities = new ActivityMan;
    m_pRoot->AddChild(m_pActivities.Get());
    m_pExplosions = new ExplosionMan;
    m_pRoot->AddChild(m_pExplosions.Get());
    m_pMan = new PayloadMan;
    m_pRoot->AddChild(m_pMan.Get());
  }
  ~PayloadTestWorld() {
    m_pTaskMan->RemoveRoot();
    m_pMan = nullptr;
    m_pExplosions = nullptr;
    m_pActivities = nullptr;
    m_pRoot = nullptr;
    m_pPhysics.reset();
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
    MatchSpecDebug::EndHack();
    // Every load but the kept one, or (changed) every load.
    KeptEquipData& kept = KeptEquipData::Get();
    if (kept.bChanged) kept.Drop();
    while (EquipData::GetLoadCount() > (kept.bHeld ? 1 : 0)) EquipData::Unload();
  }
  // Gives the loaded equipment's setting another value, as the data file
  // would write it: a number when it reads as one, else a quoted text; for
  // the hook above.
  static void SetTweak(int32_t iEquip, const char* pszKey, const char* pszValue) {
    KeptEquipData::Get().bChanged = true;
    auto* pDatum = const_cast<QebScript::Datum*>(EquipData::GetDatum(iEquip));
    if (pDatum == nullptr) return;
    QebScript::Datum* pKey = pDatum->FindOrCreate(pszKey);
    if (pKey == nullptr) return;
    const std::string strValue = pszValue;
    const bool bNumber = !strValue.empty() && strValue.find_first_not_of("-.0123456789") == std::string::npos;
    QebScript::Token value;
    value.Set(!bNumber                                 ? QebScript::kToken_Text
              : strValue.find('.') != std::string::npos ? QebScript::kToken_Real
              : strValue[0] == '-'                      ? QebScript::kToken_Signed
                                                        : QebScript::kToken_Unsigned,
              pszValue);
    pKey->SetValue(value);
  }
  // The fuse a thrower hands a grenade when nobody picked another: the first
  // of the grenade's choice of fuses (its equipment leaves the fuse to the
  // drop).
  static constexpr float kGrenadeChosenFuse = 3.0f;
  // A drop of the kind at a legacy point, as a launcher would make it.
  static PayloadDrop MakeDrop(int32_t iKind, const float (&afPosVel)[4]) {
    PayloadDrop drop(iKind, afPosVel, -1);
    if (iKind == PayloadEnum::kPayload_Grenade) drop.m_FuseTime = kGrenadeChosenFuse;
    return drop;
  }
  // A payload of the kind at a legacy point, as a spawn would drop it.
  BasePayload* Spawn(int32_t iKind, float x, float y, float vx = 0.0f, float vy = 0.0f) {
    const float afPosVel[4] = {x, y, vx, vy};
    PayloadDrop drop = MakeDrop(iKind, afPosVel);
    drop.m_SpawnTime = m_pTaskMan->GetLogicalTime();
    return m_pMan->SpawnPayloadAndGet(drop);
  }
  BasePayload* SpawnDrop(PayloadDrop& drop) {
    drop.m_SpawnTime = m_pTaskMan->GetLogicalTime();
    return m_pMan->SpawnPayloadAndGet(drop);
  }
  // An entity of the type in play and in the collision lists at a legacy point.
  physics_world_test::WorldTestEntity* AddEntity(int32_t iType, float x, float y) {
    physics_world_test::WorldTestEntity* p = m_pPhysics->Add(iType, 2, x, y, 0);
    p->AddToPlay();
    p->SetCollisionActive(true);
    return p;
  }
  void Tick(int iTicks = 1) {
    for (int i = 0; i < iTicks; ++i) {
      m_fTime += TaskMan::kLogicStep;
      m_pTaskMan->LogicalUpdate(m_fTime);
    }
  }
  // The physics world's capture, made last, is the one that records.
  bool Reported(const char* pszText) const {
    const QebAssertCapture* apCaptures[] = {&m_Asserts, &m_pPhysics->m_Asserts};
    for (const QebAssertCapture* pCapture : apCaptures)
      for (const QebAssertRecord& r : pCapture->Records())
        if (r.strReport.find(pszText) != std::string::npos) return true;
    return false;
  }
  void ClearReports() {
    m_Asserts.Clear();
    m_pPhysics->m_Asserts.Clear();
  }

  QebAssertCapture m_Asserts;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pPhysics;
  QebPtr<ActivityMan> m_pActivities;
  QebPtr<ExplosionMan> m_pExplosions;
  QebPtr<PayloadMan> m_pMan;
  float m_fTime = 0.0f;
};

}  // namespace payload_test_world
