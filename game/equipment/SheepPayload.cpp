/*
 * Turns the owner's fire input into an explosion and hands out a repeatable set of random numbers
 * in matches of type 1. Initialize loads those numbers and registers the input link, Drop chooses
 * which control counts and joins the link, and RemoveFromPlay and OnRemoved undo the two in
 * reverse. Events arriving through the link only update the trigger held in m_Sheep; LogicUpdate
 * reads it once a step and decides. Restoring replaces that same block, after its contents have
 * been checked.
 */
#include "game/equipment/SheepPayload.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_SheepPayload = {0x3E6A1D52, 0x7C49, 0x4B18, {0x9F, 0x23, 0x5A, 0x0D, 0xE4, 0x61, 0xB7, 0x2C}};

static const QebClassInfo s_SheepPayloadInfo = {"SheepPayload", 0, sizeof(SheepPayload), &CLSID_SheepPayload,
                                                &g_GameUnit,    0, 0, 0, nullptr, nullptr};
XEntityClass SheepPayload::c_class(&s_SheepPayloadInfo, &AnimalPayload::c_class, &QebCreateTracked<SheepPayload>,
                                   kCategoryEntity, nullptr);

namespace SheepPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("SheepPayload", iLine, pszText); }
// Input 0 is the fire control, input 1 the alternative one.
const char* const kInputNames[2] = {"ZarnFireWeapon", "ZarnAltFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 2);
}  // namespace SheepPayloadLocal

SheepPayload::SheepPayload() {
  // Must come first, because it would wipe the trigger's cleared state and the -1. It also zeroes
  // the padding, so the unused bytes of the block start out defined.
  std::memset(&m_Sheep, 0, sizeof(m_Sheep));
  m_Sheep.m_Trigger.Clear();
  m_Sheep.m_LinkID = -1;
}

SheepPayload::~SheepPayload() = default;

void SheepPayload::Initialize() {
  AnimalPayload::Initialize();
  if (const QebScript::Datum* pDatum = GetTweakDatum()) {
    for (int32_t i = 0; i < kTrainingRands; ++i) {
      char szKey[32];
      std::snprintf(szKey, sizeof(szKey), "?TrainingRands.Rand%d", static_cast<int>(i));
      if (QebScript::ToNumber(pDatum, szKey, m_Sheep.m_TrainingRands[i]) < 0)
        SheepPayloadLocal::Report(__LINE__, "ERROR: Random number missing from datum!!!");
    }
  }
  // The handle is kept in the block as well as given to the link, so that RestoreData can compare
  // the two payloads' identities.
  m_Sheep.m_LinkID = static_cast<int32_t>(GetHandle());
  m_Link.Register(kInputKey, GetHandle(), &PayloadTriggerHandler<SheepPayload>, this, IsInSimulation());
}

void SheepPayload::OnRemoved() {
  m_Link.Unregister();
  AnimalPayload::OnRemoved();
}

void SheepPayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Sheep.m_Trigger.OnEvent(rEvent, SheepPayloadLocal::g_ChannelMap, kInputKey, "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

void SheepPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  // The choice is stored as an index into m_Trigger, so LogicUpdate needs no further test of how
  // the sheep was launched.
  m_Sheep.m_TriggerInput = drop.m_AltFire != 0 ? kAltFireInput : kFireInput;
  bool bOnRelease = false;
  QebScript::ToBool(GetTweakDatum(), "?FireOnRelease", bOnRelease);
  m_Sheep.m_FireOnRelease = bOnRelease ? 1 : 0;
  // Each drop starts the sequence again from number 0.
  m_Sheep.m_TrainingIndex = 0;
  m_Link.Join(IsInSimulation());
}

void SheepPayload::RemoveFromPlay() {
  m_Link.Leave(IsInSimulation());
  AnimalPayload::RemoveFromPlay();
}

float SheepPayload::GetNextRandom() {
  if (MatchSpec::IsAlive() && MatchSpec::GetType() == 1) {
    int32_t& i = m_Sheep.m_TrainingIndex;
    // The index is brought back into range before it is used. From 5 the call returns the sixth
    // number and leaves (5 + 1) % 6 = 0, so the seventh call repeats the first.
    if (i < 0 || i >= kTrainingRands) i = 0;
    const float f = m_Sheep.m_TrainingRands[i];
    i = (i + 1) % kTrainingRands;
    return f;
  }
  return AnimalPayload::GetNextRandom();
}

float SheepPayload::LogicUpdate(float fLogicalTime) {
  AnimalPayload::LogicUpdate(fLogicalTime);
  const uint8_t uState = m_Sheep.m_Trigger.GetState(m_Sheep.m_TriggerInput);
  // On release only bit 0x40 counts; otherwise either bit of 0xA0 is enough, so a state of 0x20 or
  // 0x80 sets it off and 0x40 does not.
  const bool bTriggered = m_Sheep.m_FireOnRelease != 0 ? (uState & 0x40) != 0 : (uState & 0xA0) != 0;
  // Tested after the base update, which may itself have taken the sheep out of play or into the
  // sea.
  if (IsInPlay(false, false) && !IsInSea() && bTriggered) Explode(GetLegacyPosition());
  return TaskMan::kLogicStep;
}

bool SheepPayload::IsValidBlock(const uint8_t* pBlock) {
  // Copied to a local because the bytes may not be aligned for a SheepBlock.
  SheepBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  for (const float f : b.m_TrainingRands)
    if (!std::isfinite(f)) return false;
  for (int32_t i = 0; i < 2; ++i)
    if (!std::isfinite(b.m_Trigger.m_Values[i]) || !std::isfinite(b.m_Trigger.m_RestValues[i])) return false;
  // The trigger input and training index both select array elements later, so they must be in
  // range here. A link of -1 passes as the value before Initialize.
  return b.m_LinkID >= -1 && (b.m_TriggerInput == kFireInput || b.m_TriggerInput == kAltFireInput) &&
         b.m_FireOnRelease <= 1 && b.m_TrainingIndex >= 0 && b.m_TrainingIndex < kTrainingRands;
}

bool SheepPayload::IsValidChain(const uint8_t* pBlock) {
  return IsValidBlock(pBlock) && AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(SheepPayload, AnimalPayload, m_Sheep)
FLOW_DATA_DEFINE_NAMES(SheepPayload, AnimalPayload, m_Sheep)

uint32_t SheepPayload::RestoreData(const uint8_t* pIn) {
  // The link is this payload's own for its whole life: a block naming
  // another would listen on a link it never registered.
  SheepBlock b;
  std::memcpy(&b, pIn, sizeof(b));
  if (!IsValidChain(pIn) || b.m_LinkID != m_Sheep.m_LinkID) {
    SheepPayloadLocal::Report(__LINE__, "0 && \"restored SheepPayload block refused\"");
    // A refused block writes nothing, yet its size is still returned so that a caller stepping
    // through the data can go on.
    return SheepPayload::GetDataSize();
  }
  FlowData::Restore(this, "SheepPayload", &m_Sheep, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
