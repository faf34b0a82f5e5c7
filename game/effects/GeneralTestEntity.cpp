/*
 * Holds a test beep and a debug keyboard for the one current instance. LogicUpdate drives only the
 * keyboard; CheckSmokeTest and UpdateTestBeep read their game options afresh each time a caller
 * runs them.
 */
#include "game/effects/GeneralTestEntity.h"

#include <cmath>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/input/DebugKeyboard.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskUpdateDelays.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_GeneralTestEntityInfo = {"GeneralTestEntity", 0, sizeof(GeneralTestEntity),
                                                     &CLSID_GeneralTestEntity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GeneralTestEntity::c_class(&s_GeneralTestEntityInfo, &BaseEntity::c_class,
                                        &QebCreateTracked<GeneralTestEntity>, kCategoryEntity, nullptr);

// RestoreData steps over this many bytes to reach the base entity's data, so the array and the
// constant must change together.
static_assert(sizeof(int32_t[6]) == GeneralTestEntity::kOwnDataSize);

GeneralTestEntity::GeneralTestEntity() {
  if (c_pTheInstance != nullptr)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

GeneralTestEntity::~GeneralTestEntity() {
  // A newer instance may have taken the pointer over; it is then left alone.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void GeneralTestEntity::Initialize() {
  BaseEntity::Initialize();
  m_aiLd[0] = 0;
  m_aiLd[1] = 0;
  // Words 3 and 4 are not touched and keep their values through a second Initialize.
  m_aiLd[2] = -1;
  m_aiLd[5] = 0;
  m_pTestSound = BaseSound::Create(kTestSound, this);
  m_pKeyboard = std::make_unique<DebugKeyboard>();
}

float GeneralTestEntity::LogicUpdate(float) {
  if (m_pKeyboard) m_pKeyboard->Update();
  return kLogicUpdateDelay;
}

void GeneralTestEntity::OnRemoved() {
  m_pKeyboard.reset();
  BaseEntity::OnRemoved();
}

void GeneralTestEntity::CheckSmokeTest() {
  bool bToggle = false;
  // A return of 0 means the option was read.
  if (GameOptions::GetBool("?ToggleSmokeTest", bToggle) == 0 && bToggle)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, kSmokeTestText);
}

void GeneralTestEntity::UpdateTestBeep() {
  uint32_t uMode = 0;
  // An option that can't be read counts as mode 0 and stops the beep.
  if (GameOptions::GetUint("?PlayTestBeep", uMode) != 0) uMode = 0;
  if (!m_pTestSound) return;
  if (uMode == 0) {
    if (m_pTestSound->IsPlaying()) m_pTestSound->Stop(1);
  } else if (uMode == 2) {
    // Only moves the sound, between x -500 and 500, without starting it. At 0.01 a call, a full
    // sweep takes about 628 calls.
    m_pTestSound->SetPosition(XVector3f{500.0f * std::sin(c_fBeepPhase), 0.0f, 0.0f});
    c_fBeepPhase += 0.01f;
  }
}

FLOW_DATA_DEFINE_CHAIN(GeneralTestEntity, BaseEntity, m_aiLd)
FLOW_DATA_DEFINE_NAMES(GeneralTestEntity, BaseEntity, m_aiLd)

uint32_t GeneralTestEntity::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "GeneralTestEntity", m_aiLd, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}
