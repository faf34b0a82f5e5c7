/*
 * Keeps UI choices in arrays indexed by the current creature or team and serves them through one
 * registered instance. An accessor first asks BaseTurnStats for the index, checks it against the
 * array size, and then touches the one element. Writes to m_Ld are marked as logical data, by
 * SetLogical or by hand, while the team values are plain members. Restoring, member names and
 * checksum text all treat m_Ld as coming first and the BaseEntity data as following it.
 */
#include "game/frontend/UISettings.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_UISettingsInfo = {
    "UISettings", 0, sizeof(UISettings), &CLSID_UISettings, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass UISettings::c_class(&s_UISettingsInfo, &BaseEntity::c_class, &QebCreateTracked<UISettings>,
                                 kCategoryEntity, nullptr);

UISettings::UISettings() {
  QEB_ASSERT(c_pTheInstance == 0);
  // A second object is reported but does not take over the pointer, so GetInstance still answers
  // the first one.
  if (c_pTheInstance == nullptr) c_pTheInstance = this;
  // The whole block is defined before any snapshot reads it.
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  // These two arrays do not start at zero. Their start values match what the getters answer for an
  // invalid slot: mode 1 and angle 0.25.
  for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i) {
    m_Ld.m_MagnetMode[i] = 1;
    m_Ld.m_AimAngle[i] = 0.25f;
  }
  for (uint32_t& u : m_TeamValues) u = 0;
}

UISettings::~UISettings() {
  // Just the registered object clears the pointer, so destroying a surplus one leaves the
  // registered one reachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Without turn statistics the slot is 0, so accessors work on the first element. Valid indices run
// from 0 to 47; 48 is reported and becomes -1.
int32_t UISettings::ZarnSlot() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t uIndex = pStats != nullptr ? pStats->GetCurrentZarnIndex() : 0;
  if (!(uIndex < kMaxZarnsPerRound)) {
    QebAssertFailed("UISettings", __LINE__, "ZarnIndex < kMaxZarnsPerRound");
    return -1;
  }
  return static_cast<int32_t>(uIndex);
}

int32_t UISettings::TeamSlot() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t uIndex = pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0;
  if (!(uIndex < kMaxTeamsPerRound)) {
    QebAssertFailed("UISettings", __LINE__, "TeamIndex < kMaxTeamsPerRound");
    return -1;
  }
  return static_cast<int32_t>(uIndex);
}

// Reads (writes) the current creature's element of a per-creature array;
// an out-of-range creature reads the empty value and writes nothing.
#define UISETTINGS_GET(Array, Empty)  \
  const int32_t iSlot = ZarnSlot();   \
  return iSlot < 0 ? (Empty) : m_Ld.Array[iSlot];
// Both macros declare iSlot in the function's own scope, so one body can hold just one of them.
#define UISETTINGS_SET(Array, Value) \
  const int32_t iSlot = ZarnSlot();  \
  if (iSlot >= 0) SetLogical(m_Ld.Array[iSlot], (Value));

int32_t UISettings::GetLaunchValue() const { UISETTINGS_GET(m_LaunchValue, 0) }
void UISettings::SetLaunchValue(int32_t iValue) { UISETTINGS_SET(m_LaunchValue, iValue) }
uint8_t UISettings::GetMagnetMode() const { UISETTINGS_GET(m_MagnetMode, 1) }
void UISettings::SetMagnetMode(uint8_t uMode) { UISETTINGS_SET(m_MagnetMode, uMode) }
float UISettings::GetAimAngle() const { UISETTINGS_GET(m_AimAngle, 0.25f) }
void UISettings::SetAimAngle(float fAngle) { UISETTINGS_SET(m_AimAngle, fAngle) }
int32_t UISettings::GetFuseSetting() const { UISETTINGS_GET(m_FuseSetting, 0) }
void UISettings::SetFuseSetting(int32_t iSetting) { UISETTINGS_SET(m_FuseSetting, iSetting) }
float UISettings::GetSpareFloat() const { UISETTINGS_GET(m_SpareFloat, 0.0f) }
void UISettings::SetSpareFloat(float f) { UISETTINGS_SET(m_SpareFloat, f) }
// The parentheses around the empty value keep the comma inside the braces from splitting it into
// two macro arguments.
UISettings::Vector2 UISettings::GetSpareVector() const { UISETTINGS_GET(m_SpareVector, (Vector2{0.0f, 0.0f})) }
void UISettings::SetSpareVector(const Vector2& v) { UISETTINGS_SET(m_SpareVector, v) }
uint8_t UISettings::GetSpareByte() const { UISETTINGS_GET(m_SpareByte, 0) }
void UISettings::SetSpareByte(uint8_t u) { UISETTINGS_SET(m_SpareByte, u) }
bool UISettings::IsTargetPositionSet() const {
  const int32_t iSlot = ZarnSlot();
  return iSlot >= 0 && m_Ld.m_bTargetPositionSet[iSlot] != 0;
}

void UISettings::SetTargetPosition(const Vector2& rPosition) {
  const int32_t iSlot = ZarnSlot();
  if (iSlot < 0) return;
  // The two writes below are plain assignments that bypass SetLogical, so the block is marked by
  // hand, once for both.
  MarkLogicalDataWritten();
  m_Ld.m_TargetPosition[iSlot] = rPosition;
  m_Ld.m_bTargetPositionSet[iSlot] = 1;
}

void UISettings::ClearTargetPosition() { UISETTINGS_SET(m_bTargetPositionSet, 0) }

UISettings::Vector2 UISettings::GetTargetPosition() const {
  const int32_t iSlot = ZarnSlot();
  if (iSlot < 0) return Vector2{0.0f, 0.0f};
  if (m_Ld.m_bTargetPositionSet[iSlot] == 0) QebAssertFailed("UISettings", __LINE__, "IsTargetPositionSet()");
  return m_Ld.m_TargetPosition[iSlot];
}

#undef UISETTINGS_GET
#undef UISETTINGS_SET

uint32_t UISettings::GetTeamValue() const {
  const int32_t iSlot = TeamSlot();
  return iSlot < 0 ? 0u : m_TeamValues[iSlot];
}

// No marking is needed here, because m_TeamValues lies outside the logical block.
void UISettings::SetTeamValue(uint32_t uValue) {
  const int32_t iSlot = TeamSlot();
  if (iSlot >= 0) m_TeamValues[iSlot] = uValue;
}

FLOW_DATA_DEFINE_CHAIN(UISettings, BaseEntity, m_Ld)

uint32_t UISettings::RestoreData(const uint8_t* pIn) {
  // Without logical data nothing is read and 0 bytes are reported as consumed.
  if (!HasLogicalData()) return 0;
  // The entity's own block comes first in the stream. The base continues right after the bytes
  // consumed here, and the sum tells the caller how far the stream has advanced.
  const uint32_t uOwn = FlowData::Restore(this, "UISettings", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

// Offsets count through the own block and then the base data. The own block is 1880 bytes long, so
// offset 1879 is still named here and 1880 becomes offset 0 of the base.
std::string UISettings::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "UISettings";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void UISettings::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
