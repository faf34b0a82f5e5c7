/*
 * Spreads one toss over five updates by overriding the base toss's launching state. Select fills a
 * table of payload kinds and velocities; once TossGadget has entered kTossState_Launching,
 * UpdateGadget sends each update to UpdateLaunching, which drops the entry named by m_Launched and
 * moves on. The state stays at launching until the fifth drop books the deployment and advances
 * it. The table is part of the logical data, so it is saved, checked and restored with the toss.
 */
#include "game/gadgets/MultiTossGadget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"

static const GUID CLSID_MultiTossGadget = {0xFD16A766, 0x76D6, 0x436F, {0x99, 0xA4, 0x72, 0xB5, 0xEE, 0xF5, 0x6C, 0x2C}};
static const QebClassInfo s_MultiTossGadgetInfo = {"MultiTossGadget", 0, sizeof(MultiTossGadget),
                                                   &CLSID_MultiTossGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MultiTossGadget::c_class(&s_MultiTossGadgetInfo, &TossGadget::c_class,
                                      &QebCreateTracked<MultiTossGadget>, kCategoryEntity, nullptr);

MultiTossGadget::MultiTossGadget() { std::memset(&m_MultiLd, 0, sizeof(m_MultiLd)); }

void MultiTossGadget::Select(GadgetParams* pParams) {
  TossGadget::Select(pParams);
  const QebScript::Datum* pGadget = GetGadgetDatum();
  // The data's keys count from 1 and the table from 0: i = 0 reads Payload1 and Velocity1.
  for (int32_t i = 0; i < kNumPayloads; ++i) {
    char szKey[64];
    std::snprintf(szKey, sizeof(szKey), "Payloads.Payload%d", i + 1);
    std::string strName;
    if (ReadTweakText(szKey, strName)) {
      const int32_t iKind = PayloadEnum::FindPayloadID(strName.c_str());
      // The kind is range-checked before it is stored. A bad or missing name is reported and
      // leaves the slot as it was, which is 0 after construction or a Deselect.
      if (iKind >= 0 && iKind < PayloadMan::kPayload_Max)
        m_MultiLd.m_Kinds[i] = iKind;
      else
        Report(__LINE__, "!\"ERROR: Bad tweak file! Missing payload.\\n\"");
    } else {
      Report(__LINE__, "!\"ERROR: Bad tweak file! Missing payload.\\n\"");
    }
    std::snprintf(szKey, sizeof(szKey), "DeployVelocities.Velocity%d", i + 1);
    // The vector is read into a local and stored only when the read succeeds with finite parts, so
    // a failed read cannot leave half a velocity in the slot.
    XVector2f v{m_MultiLd.m_Velocities[i][0], m_MultiLd.m_Velocities[i][1]};
    if (pGadget != nullptr && SUCCEEDED(QebScript::ToVector(pGadget, szKey, v)) && std::isfinite(v.x) &&
        std::isfinite(v.y)) {
      m_MultiLd.m_Velocities[i][0] = v.x;
      m_MultiLd.m_Velocities[i][1] = v.y;
    } else {
      Report(__LINE__, "!\"ERROR: Bad tweak file! Missing velocity.\\n\"");
    }
  }
  m_MultiLd.m_Launched = 0;
}

void MultiTossGadget::Deselect(GadgetParams* pParams) {
  TossGadget::Deselect(pParams);
  std::memset(&m_MultiLd, 0, sizeof(m_MultiLd));
}

void MultiTossGadget::UpdateGadget(GadgetParams& rParams) {
  // While launching only the launch runs: no base update, timers or sea test.
  if (m_TossLd.m_State == kTossState_Launching)
    UpdateLaunching(rParams);
  else
    TossGadget::UpdateGadget(rParams);
}

void MultiTossGadget::UpdateLaunching(GadgetParams& rParams) {
  if (!IsChainedSubGadget()) UpdateOwnerPose(rParams);
  // The owner's pose is still updated while the timer runs; a payload drops only once it is
  // exactly zero.
  if (m_TossLd.m_LaunchTimer != 0.0f) return;
  // An index outside 0 to 4 falls back to 0, which keeps the table reads below in bounds.
  const int32_t n = m_MultiLd.m_Launched >= 0 && m_MultiLd.m_Launched < kNumPayloads ? m_MultiLd.m_Launched : 0;
  const XVector2f v{m_MultiLd.m_Velocities[n][0], m_MultiLd.m_Velocities[n][1]};
  PayloadDrop drop = BuildDrop(rParams, m_MultiLd.m_Kinds[n], v, false);
  // The watcher is told once per payload, whereas OnDeployed and TallyDeployment below run once
  // for the five.
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  DropPayload(drop);
  rParams.m_RequestFlags.Set(21, true);
  rParams.m_OutState = Interest::kInterest_ZarnFiring;
  // For n from 0 to 3 the return leaves the state at launching, so the next update drops entry n +
  // 1. With n = 4 the code falls through and finishes the toss.
  if (n < kNumPayloads - 1) {
    m_MultiLd.m_Launched = n + 1;
    return;
  }
  OnDeployed();
  TallyDeployment();
  AdvanceState();
}

// The limits match the uses in UpdateLaunching: kinds go to BuildDrop and m_Launched indexes the
// table.
bool MultiTossGadget::IsValidData(const MultiData& d) {
  for (int32_t i = 0; i < kNumPayloads; ++i) {
    if (d.m_Kinds[i] < 0 || d.m_Kinds[i] >= PayloadMan::kPayload_Max) return false;
    if (!std::isfinite(d.m_Velocities[i][0]) || !std::isfinite(d.m_Velocities[i][1])) return false;
  }
  return d.m_Launched >= 0 && d.m_Launched < kNumPayloads;
}

FLOW_DATA_DEFINE_CHAIN(MultiTossGadget, TossGadget, m_MultiLd)

uint32_t MultiTossGadget::RestoreData(const uint8_t* pIn) {
  MultiData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // Both this block and the base chain must pass before anything is written, so a bad base block
  // cannot leave the gadget half restored.
  if (!IsValidData(own) || !TossGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "MultiTossGadget", &m_MultiLd, pIn, kOwnDataSize);
  return kOwnDataSize + TossGadget::RestoreData(pIn + kOwnDataSize);
}

std::string MultiTossGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets run through this class's 64 bytes first: offset 70 is the base's offset 6.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return TossGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void MultiTossGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  TossGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_MultiLd, kOwnDataSize) + strBase;
}
