/*
 * Brings up the legacy layer for a round and carries its 20-byte logical block through restore and
 * checksum. Initialize reads the settings, then makes sure that the landscape, the land entity,
 * the weapon table and the weapon hot keys exist and are reset. The landscape, table and hot keys
 * are shared by all rounds, while a land entity is made on each Initialize as a child of this
 * object. The settings are static, so the animation timers read them without an instance.
 */
#include "game/world/LegacyRagnavor.h"

#include "game/app/GameOptions.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LegacyWeaponData.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_LegacyRagnavorInfo = {
    "LegacyRagnavor", 0, sizeof(LegacyRagnavor), &CLSID_LegacyRagnavor, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LegacyRagnavor::c_class(&s_LegacyRagnavorInfo, &BaseEntity::c_class, &QebCreateTracked<LegacyRagnavor>,
                                     kCategoryEntity, nullptr);

namespace LegacyRagnavorLocal {
// Does nothing when there is no task manager, no root or no object, so a failed creation can be
// passed straight in. The tree is flagged as changed only after a link was made.
void AddToRoot(TaskObject* pObject) {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pTaskMan == nullptr || pTaskMan->GetRoot() == nullptr || pObject == nullptr) return;
  TaskMan::LinkChild(pTaskMan->GetRoot(), pObject);
  TaskMan::SetTreeChanged();
}
}  // namespace LegacyRagnavorLocal

LegacyRagnavor::LegacyRagnavor() {
  if (c_pTheInstance != nullptr) QebAssertFailed("LegacyRagnavor", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  m_Ld.m_Values[0] = 0;
  for (uint32_t i = 1; i < 5; ++i) m_Ld.m_Values[i] = 0;
}

LegacyRagnavor::~LegacyRagnavor() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

LegacyRagnavor* LegacyRagnavor::GetInstance() {
  // The constructor sets c_pTheInstance, which is why the pointer is tested again after the
  // creation. Initialize is not called here; that is left to the caller.
  if (c_pTheInstance == nullptr) {
    QebPtr<TaskObject> p = FlowCreateTaskObject(CLSID_LegacyRagnavor, "LegacyRagnavor:");
    if (c_pTheInstance == nullptr) QebAssertFailed("LegacyRagnavor", __LINE__, "c_pTheInstance");
    // The tree holds no reference: keep the one made here.
    if (p) p->AddRef();
  }
  return c_pTheInstance;
}

void LegacyRagnavor::Initialize() {
  using namespace LegacyRagnavorLocal;
  MarkLogicalDataWritten();
  // Starts at 1: the first value is set by the constructor and keeps its contents when the object
  // is initialised again.
  for (uint32_t i = 1; i < 5; ++i) m_Ld.m_Values[i] = 0;
  // LegacyAnimTimer::Start copies this rate, so a timer already running keeps the rate it was
  // started with.
  GameOptions::GetFloat("?LegacyZarnsAnimRate", c_fAnimRate);
  GameOptions::GetFloat("?ReticuleDistScale", c_fReticuleDistScale);
  // One legacy landscape serves every round: it stays a child of the tree's
  // root, so a later round reuses it instead of stacking another.
  if (LegacyLandscape::PeekInstance() == nullptr) {
    m_pLandscape = FlowCreateTaskObject(CLSID_LegacyLandscape, "LegacyRagnavor:");
    AddToRoot(m_pLandscape.Get());
  } else {
    m_pLandscape = LegacyLandscape::PeekInstance();
  }
  // Runs for a reused landscape too, so each round starts with both scales at 1.
  if (LegacyLandscape* pLandscape = LegacyLandscape::PeekInstance()) pLandscape->Initialize();
  QebPtr<TaskObject> pLand = FlowCreateTaskObject(CLSID_LandPhysicsEntity, "LegacyRagnavor:");
  if (pLand) {
    // Initialised before it is linked, so the tree does not hold a land entity that is not set up.
    pLand->Initialize();
    TaskMan::LinkChild(this, pLand.Get());
    TaskMan::SetTreeChanged();
  }
  // The legacy weapon table and the weapon hot keys are singletons that
  // serve every round, like the legacy landscape.
  if (LegacyWeaponData::PeekInstance() == nullptr)
    AddToRoot(FlowCreateTaskObject(CLSID_LegacyWeaponData, "LegacyRagnavor:").Get());
  // GetInstance makes the object itself if none exists, so the table is filled again at every
  // Initialize.
  if (LegacyWeaponData* pData = LegacyWeaponData::GetInstance()) pData->Initialize();
  if (LegacyWeapons::PeekInstance() == nullptr)
    AddToRoot(FlowCreateTaskObject(CLSID_LegacyWeapons, "LegacyRagnavor:").Get());
  if (LegacyWeapons* pWeapons = LegacyWeapons::GetInstance()) pWeapons->Initialize();
}

float LegacyRagnavor::LogicUpdate(float) { return TaskMan::kLogicStep; }

float LegacyRagnavor::GraphicalUpdate(float fGraphicalTime) {
  if (LegacyLandscape::PeekInstance() == nullptr)
    QebAssertFailed("LegacyRagnavor", __LINE__, "LegacyLandscape::GetInstance()");
  return TaskObject::GraphicalUpdate(fGraphicalTime);
}

FLOW_DATA_DEFINE_CHAIN(LegacyRagnavor, BaseEntity, m_Ld)

uint32_t LegacyRagnavor::RestoreData(const uint8_t* pIn) {
  // The own block comes first and the base class reads what follows it, so the returned size must
  // cover both parts.
  const uint32_t uOwn = FlowData::Restore(this, "LegacyRagnavor", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string LegacyRagnavor::GetDataMemberName(uint32_t uOffset) {
  // Offsets run through the own block and then the base's: offset 25 is past the 20 own bytes and
  // becomes offset 5 of BaseEntity.
  if (uOffset < kOwnDataSize) return "LegacyRagnavor";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void LegacyRagnavor::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
