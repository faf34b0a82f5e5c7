#include "game/gadgets/MagnetTossGadget.h"

#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/equipment/TweakCache.h"
#include "game/frontend/UISettings.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/Datum.h"

static const GUID CLSID_MagnetTossGadget = {0x1DE47FC8, 0x2B3F, 0x49DF, {0xAB, 0xF0, 0x12, 0x3D, 0x7D, 0x86, 0xF1, 0x70}};
static const QebClassInfo s_MagnetTossGadgetInfo = {"MagnetTossGadget", 0, sizeof(MagnetTossGadget),
                                                    &CLSID_MagnetTossGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MagnetTossGadget::c_class(&s_MagnetTossGadgetInfo, &TossGadget::c_class,
                                       &QebCreateTracked<MagnetTossGadget>, kCategoryEntity, nullptr);

MagnetTossGadget::MagnetTossGadget() { m_MagLd.m_AttractPose = m_MagLd.m_RepelPose = 0; }

void MagnetTossGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  TossGadget::SetUp(iEquip, pEquipDatum);
  // The first "Poser" child is the attract pose, the next one the repel pose.
  m_MagLd.m_AttractPose = m_MagLd.m_RepelPose = 0;
  int32_t* const apOut[2] = {&m_MagLd.m_AttractPose, &m_MagLd.m_RepelPose};
  // One iterator serves both searches: the second goes on after the first.
  uint32_t uIterator = 0;
  for (int32_t* pOut : apOut) {
    const QebScript::Datum* pChild = pEquipDatum != nullptr ? pEquipDatum->FindChild("Poser", &uIterator) : nullptr;
    if (pChild != nullptr) *pOut = static_cast<int32_t>(TweakCache::GetHash(pChild));
  }
}

void MagnetTossGadget::Select(GadgetParams* pParams) {
  TossGadget::Select(pParams);
  // Every selection starts in attract mode and announces it.
  m_TossLd.m_Attract = 0;
  ToggleMode();
}

void MagnetTossGadget::ToggleMode() {
  // The setting remembers the mode before the flip (true: now repelling).
  if (UISettings* pSettings = UISettings::GetInstance()) pSettings->SetMagnetMode(m_TossLd.m_Attract);
  m_TossLd.m_Attract = m_TossLd.m_Attract != 0 ? 0 : 1;
  m_pszLastAnnouncement = IsAttract() ? "Com.MagnetMode.Attract" : "Com.MagnetMode.Repel";
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
    pCommentary->AddMessage(GuiTextLib::GetText(m_pszLastAnnouncement), true);
  ++m_uAnnouncements;
  // The owner's poser shows the pose of the new mode at once.
  UpdateOwnerPose();
}

void MagnetTossGadget::UpdateReady(GadgetParams& rParams) {
  TossGadget::UpdateReady(rParams);
  if (m_TossLd.m_Deployable == 0 || (GetInputState(kInput_FuseNext) & 0x18) == 0) return;
  ConsumeInput(kInput_FuseNext);
  if (!IsInSimulation())
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetPlayerActed(true);
  if (!IsChainedSubGadget() && !rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Walking)) ResetOwnerPose();
  ToggleMode();
}

void MagnetTossGadget::StartLaunch() {
  if (!IsChainedSubGadget()) StartOwnerFirePose();
  TossGadget::StartLaunch();
}

FLOW_DATA_DEFINE_CHAIN(MagnetTossGadget, TossGadget, m_MagLd)

uint32_t MagnetTossGadget::RestoreData(const uint8_t* pIn) {
  // The pose handles are tweak hashes: any value is a handle (0 = none).
  if (!TossGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "MagnetTossGadget", &m_MagLd, pIn, kOwnDataSize);
  return kOwnDataSize + TossGadget::RestoreData(pIn + kOwnDataSize);
}

std::string MagnetTossGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return TossGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void MagnetTossGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  TossGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_MagLd, kOwnDataSize) + strBase;
}
