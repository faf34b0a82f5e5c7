#include "game/gadgets/TimedDirectFireGadget.h"

#include <cmath>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"

static const GUID CLSID_TimedDirectFireGadget = {
    0xA2951F7B, 0x423C, 0x4975, {0xBD, 0xE0, 0xBF, 0xA4, 0xAD, 0x08, 0xB3, 0xB3}};
static const QebClassInfo s_TimedDirectFireGadgetInfo = {"TimedDirectFireGadget", 0, sizeof(TimedDirectFireGadget),
                                                         &CLSID_TimedDirectFireGadget, &g_GameUnit, 0, 0, 0, nullptr,
                                                         nullptr};
XEntityClass TimedDirectFireGadget::c_class(&s_TimedDirectFireGadgetInfo, &DirectFireGadget::c_class,
                                            &QebCreateTracked<TimedDirectFireGadget>, kCategoryEntity, nullptr);

TimedDirectFireGadget::TimedDirectFireGadget() { m_TimedLd.m_NextDelay = m_TimedLd.m_NextBeam = 0; }

std::vector<float> TimedDirectFireGadget::DelaysFromTimes(const float* pTimes, uint32_t uCount) {
  std::vector<float> delays;
  delays.reserve(uCount);
  float fLast = 0.0f;
  for (uint32_t i = 0; i < uCount; ++i) {
    // A time that is no number, or earlier than the one before, fires at once.
    const float f = std::isfinite(pTimes[i]) ? pTimes[i] : fLast;
    delays.push_back(f > fLast ? f - fLast : 0.0f);
    fLast = f > fLast ? f : fLast;
  }
  return delays;
}

void TimedDirectFireGadget::Select(GadgetParams* pParams) {
  DirectFireGadget::Select(pParams);
  float afTimes[kMaxBulletTimes];
  uint32_t uCount = 0;
  const QebScript::Datum* pGadget = GetGadgetDatum();
  if (pGadget == nullptr || FAILED(QebScript::ToArray(pGadget, "BulletTimes", uCount, afTimes, kMaxBulletTimes)))
    uCount = 0;
  if (uCount > kMaxBulletTimes) uCount = kMaxBulletTimes;
  m_Delays = DelaysFromTimes(afTimes, uCount);
  m_TimedLd.m_NextDelay = 0;
  m_TimedLd.m_NextBeam = 0;
  ReadTweakText("BeamMesh", m_strBeamMesh);
  ReadTweakValue("BeamMeshLength", m_fBeamMeshLength);
}

float TimedDirectFireGadget::GetFirstBulletDelay() {
  // An empty list has no first delay: the deployment fires no bullet.
  m_TimedLd.m_NextDelay = 1;
  return m_Delays.empty() ? 0.0f : m_Delays[0];
}

float TimedDirectFireGadget::GetBulletDelay() {
  const uint32_t i = m_TimedLd.m_NextDelay;
  if (i >= m_Delays.size()) return 0.0f;
  m_TimedLd.m_NextDelay = i + 1;
  return m_Delays[i];
}

void TimedDirectFireGadget::FireBullet(GadgetParams& rParams) {
  DirectFireGadget::FireBullet(rParams);
  // Each bullet's beam takes the next of the sixteen beam meshes.
  m_TimedLd.m_NextBeam = (m_TimedLd.m_NextBeam + 1) % kNumBeams;
}

FLOW_DATA_DEFINE_CHAIN(TimedDirectFireGadget, DirectFireGadget, m_TimedLd)

uint32_t TimedDirectFireGadget::RestoreData(const uint8_t* pIn) {
  TimedData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  if (own.m_NextBeam >= kNumBeams || own.m_NextDelay > kMaxBulletTimes ||
      !DirectFireGadget::IsValidChain(pIn + kOwnDataSize))
    return GetDataSize();
  FlowData::Restore(this, "TimedDirectFireGadget", &m_TimedLd, pIn, kOwnDataSize);
  return kOwnDataSize + DirectFireGadget::RestoreData(pIn + kOwnDataSize);
}

std::string TimedDirectFireGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return DirectFireGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void TimedDirectFireGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  DirectFireGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_TimedLd, kOwnDataSize) + strBase;
}
