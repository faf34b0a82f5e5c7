#include "game/equipment/ExplosionMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ExplosionMan = {
    0x6DA5BF8A, 0x5999, 0x4FCE, {0xAF, 0xC3, 0xDB, 0xED, 0xB8, 0x30, 0x7C, 0xFB}};

static const QebClassInfo s_ExplosionManInfo = {"ExplosionMan", 0, sizeof(ExplosionMan), &CLSID_ExplosionMan,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ExplosionMan::c_class(&s_ExplosionManInfo, &BaseManager::c_class, &QebCreateTracked<ExplosionMan>,
                                   kCategoryEntity, nullptr);

void ExplosionMan::SetApplyHook(ApplyHook pfnApply) { c_pfnApply = pfnApply; }

ExplosionMan::ExplosionMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ExplosionMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

ExplosionMan::~ExplosionMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ExplosionMan::Initialize() {
  m_uQueued = m_uApplied = m_uUnapplied = 0;
  m_uSerial = 0;
}

float ExplosionMan::LogicUpdate(float) {
  Flush();
  return TaskMan::kLogicStep;
}

ExplosionHandle ExplosionMan::NewExplosionHandle() {
  if (GetHandle() == Trackable::kInvalidIndex) QebAssertFailed("ExplosionMan", __LINE__, "uIndex != kInvalidIndex");
  return ExplosionHandle{GetHandle(), ++m_uSerial};
}

bool ExplosionMan::AddExplosion(const ExplosionDesc& desc) {
  if (!desc.HasHandle() && desc.m_SimulationID == ExplosionDesc::kInvalidSimID) {
    QebAssertFailed("ExplosionMan", __LINE__, "Handle.IsValid() || SimulationID != Simulation::kInvalidSimID");
    return false;
  }
  if (!desc.m_RangeSet) {
    QebAssertFailed("ExplosionMan", __LINE__, "desc.m_bRangeSet");
    return false;
  }
  if (m_uQueued == kMaxQueued) Flush();
  m_Queue[m_uQueued++] = desc;
  return true;
}

void ExplosionMan::Flush() {
  for (uint32_t i = 0; i < m_uQueued; ++i) {
    if (c_pfnApply != nullptr) {
      c_pfnApply(m_Queue[i]);
      ++m_uApplied;
    } else {
      ++m_uUnapplied;
    }
  }
  m_uQueued = 0;
}
