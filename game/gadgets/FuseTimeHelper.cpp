/*
 * Keeps a short list of fuse times and the index of the chosen one in a single logical block,
 * m_Ld. Select fills the list from a gadget datum, the GUI handler gathers input events in the
 * block, and Update turns them into a new index and then clears them. Outside a simulation, an
 * index that moved is passed on to the message display and the UI settings. Initialize has to run
 * before Select, because Select hangs the link key chosen there on the gadget input node.
 */
#include "game/gadgets/FuseTimeHelper.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/GadgetHelperData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_FuseTimeHelper = {0xBB4CEDB0, 0xE087, 0x4454, {0xA5, 0xB3, 0x88, 0x8F, 0x5D, 0xC8, 0xF0, 0x29}};

static const QebClassInfo s_FuseTimeHelperInfo = {"FuseTimeHelper", 0, sizeof(FuseTimeHelper), &CLSID_FuseTimeHelper,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass FuseTimeHelper::c_class(&s_FuseTimeHelperInfo, &BaseEntity::c_class, &QebCreateTracked<FuseTimeHelper>,
                                     kCategoryEntity, nullptr);

namespace FuseTimeHelperLocal {
// The order matters: a name's position is its input number, so "FuseTime3" has to stay at 3 for
// Update to read it as the third direct pick.
const char* const kInputNames[FuseTimeHelper::kNumInputs] = {"FuseNext",  "FuseTime1", "FuseTime2", "FuseTime3",
                                                             "FuseTime4", "FuseTime5", "FuseTime6"};
GadgetChannelMap g_ChannelMap(kInputNames, FuseTimeHelper::kNumInputs);
const char* const kLinkName = "FuseTimeHelper";
const char* const kDefaultMessageKey = "Gui.Common.FuseSeconds";
constexpr float kMessageSecs = 2.0f;
void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("FuseTimeHelper", iLine, pszExpr); }
}  // namespace FuseTimeHelperLocal

FuseTimeHelper::FuseTimeHelper() {
  // The link key and the reserved word keep the fill of a new object until
  // Initialize; the rest is set here.
  m_Ld.m_Input.Clear();
  m_Ld.m_BaseIndex = 0;
  m_Ld.m_FuseIndex = 0;
  // One time at index 0 lets GetFuseTime return kInitialFuseTime before any Select.
  m_Ld.m_FuseCount = 1;
  std::memset(m_Ld.m_FuseTimes, 0, sizeof(m_Ld.m_FuseTimes));
  m_Ld.m_FuseTimes[0] = kInitialFuseTime;
}

FuseTimeHelper::~FuseTimeHelper() {
  // The registered handler holds a raw pointer to this object, so the link must not outlive it.
  // OnRemoved clears the flag, which keeps the link from being unregistered twice.
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(FuseTimeHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
}

// An id of -1 means none has been set. A second call is reported, yet the new id still replaces
// the old one.
void FuseTimeHelper::SetSimulationID(int32_t iSimID) {
  if (m_SimulationID != -1) FuseTimeHelperLocal::Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

void FuseTimeHelper::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::Initialize();
  // Each helper outside a simulation joins the input tree under a link
  // number of its own (the first takes 0).
  if (IsInSimulation()) {
    // No link is registered here, but the constructor left the key unset, so it gets a fixed
    // value.
    m_Ld.m_InputLinkKey = 0;
  } else if (!m_bLinkRegistered) {
    m_Ld.m_InputLinkKey = static_cast<int32_t>(LogicalGuiInput::NewLinkKey(FuseTimeHelperLocal::kLinkName));
    // The flag is set only when registration returns 0, so a failed link is never unregistered and
    // a later Initialize tries again.
    m_bLinkRegistered = LogicalGuiInput::RegisterLink(FuseTimeHelperLocal::kLinkName, m_Ld.m_InputLinkKey,
                                                            &FuseTimeHelper::OnFuseGuiInput, this) == 0;
  }
}

void FuseTimeHelper::OnRemoved() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(FuseTimeHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
  m_bLinkRegistered = false;
  BaseEntity::OnRemoved();
}

void FuseTimeHelper::Select(const QebScript::Datum* pGadgetDatum, uint32_t uFuseIndex) {
  const auto watch = WatchLogical(m_Ld);
  float times[kMaxFuseTimes] = {};
  uint32_t uCount = 0;
  // Both keys may be missing: no fuse times, and the default message.
  if (pGadgetDatum == nullptr ||
      FAILED(QebScript::ToArray(pGadgetDatum, "?FuseTimeHelper", uCount, times, kMaxFuseTimes)))
    uCount = 0;
  // Both arrays hold kMaxFuseTimes entries; the cut keeps the copy below inside them.
  if (uCount > kMaxFuseTimes) uCount = kMaxFuseTimes;
  const char* pszType = nullptr;
  if (pGadgetDatum == nullptr || FAILED(QebScript::AsText(pGadgetDatum, "?FuseType", pszType))) pszType = nullptr;
  // An empty type text falls back to the default message just as a missing one does.
  const char* pszKey = pszType != nullptr && pszType[0] != '\0' ? pszType : FuseTimeHelperLocal::kDefaultMessageKey;
  m_strFuseMessage = GuiTextLib::GetText(pszKey).c_str();

  m_Ld.m_FuseCount = uCount;
  for (uint32_t i = 0; i < uCount; ++i) m_Ld.m_FuseTimes[i] = times[i];
  // An empty list leaves both indices and the old times alone, so GetFuseTime goes on returning
  // the time held before.
  if (uCount > 0) {
    uint32_t uBase = 0;
    // Finds the shortest time, the first one if several are equal. For 3, 4, 5, 1, 2 the base is
    // 3.
    for (uint32_t i = 1; i < uCount; ++i)
      if (times[i] < times[uBase]) uBase = i;
    m_Ld.m_BaseIndex = uBase;
    m_Ld.m_FuseIndex = uFuseIndex < uCount ? uFuseIndex : uCount - 1;
  }
  if (!IsInSimulation()) {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, FuseTimeHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, FuseTimeHelperLocal::kLinkName, m_Ld.m_InputLinkKey);
  }
}

void FuseTimeHelper::Update() {
  const auto watch = WatchLogical(m_Ld);
  FuseData& d = m_Ld;
  if (d.m_FuseCount == 0) return;
  const uint32_t uCount = d.m_FuseCount;
  const uint32_t uBefore = d.m_FuseIndex;
  bool bChanged = false;
  for (int32_t i = 0; i < kNumInputs; ++i) {
    if ((d.m_Input.GetState(i) & 0x18) == 0) continue;
    if (i == kInput_FuseNext) {
      // Steps past the last time to the first. With a single time the index stays 0, but the press
      // still counts as an action.
      d.m_FuseIndex = (d.m_FuseIndex + 1) % uCount;
    } else {
      // Input k picks the k-th shortest time when the list has k of them;
      // the first needs two, or there is nothing to pick between. An input
      // that picks nothing is not an action of the player.
      const uint32_t k = static_cast<uint32_t>(i);
      if (uCount < (k < 2 ? 2u : k)) continue;
      // Counts on from the shortest time, so "k-th shortest" holds for a list that rises from
      // there and wraps. With 3, 4, 5, 1, 2 and base 3, input 1 gives index 3 (1 s) and input 3
      // gives (3 + 2) % 5 = 0 (3 s); input 6 was skipped above, as the list has five times. Inputs
      // run in channel order, so a direct pick overrides a "FuseNext" of the same tick.
      d.m_FuseIndex = (d.m_BaseIndex + k - 1) % uCount;
    }
    bChanged = true;
  }
  d.m_Input.Reset();
  if (IsInSimulation()) return;
  if (bChanged) {
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
  }
  // Compares the index rather than bChanged: picking the time already chosen marks the player as
  // active but shows no message.
  if (d.m_FuseIndex != uBefore) Announce();
}

void FuseTimeHelper::Announce() {
  const auto watch = WatchLogical(m_Ld);
  if (m_Ld.m_FuseIndex >= kMaxFuseTimes) {
    FuseTimeHelperLocal::Report(__LINE__, "(0 <= nIndex) && (nIndex < size)");
    return;
  }
  const float fSeconds = m_Ld.m_FuseTimes[m_Ld.m_FuseIndex];
  MatchFlowLog("FuseTimeHelper: the fuse is set to %.2f s (time %u of %u)", static_cast<double>(fSeconds),
               m_Ld.m_FuseIndex + 1, m_Ld.m_FuseCount);
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
    pCommentary->ShowPriorityMessage(FormatFuseMessage(m_strFuseMessage, fSeconds).c_str(),
                                     FuseTimeHelperLocal::kMessageSecs);
  if (UISettings* pSettings = UISettings::GetInstance()) {
    // The settings receive the exact seconds and the index from 0, while the message shows whole
    // seconds and the log counts from 1.
    pSettings->SetFuseTime(fSeconds);
    pSettings->SetFuseSetting(static_cast<int32_t>(m_Ld.m_FuseIndex));
  }
}

std::string FuseTimeHelper::FormatFuseMessage(const std::string& strText, float fSeconds) {
  // Truncated towards zero: a 2.9 s fuse is announced as 2.
  char szSeconds[16];
  const float fWhole = std::isfinite(fSeconds) ? std::trunc(fSeconds) : 0.0f;
  // Converting NaN or a value too large for the integer is undefined in C++, hence the finite test
  // and the limits. The longest result, "-1000000", fits the buffer.
  const int32_t iWhole = fWhole > 1.0e6f ? 1000000 : (fWhole < -1.0e6f ? -1000000 : static_cast<int32_t>(fWhole));
  std::snprintf(szSeconds, sizeof(szSeconds), "%i", iWhole);
  std::string strOut;
  bool bReplaced = false;
  // Copies the text by hand and replaces one placeholder: "Fuse %s s, 100%%" with 3.7 becomes
  // "Fuse 3 s, 100%". A '%' at the very end is copied as it is.
  for (size_t i = 0; i < strText.size(); ++i) {
    if (strText[i] != '%' || i + 1 >= strText.size()) {
      strOut += strText[i];
      continue;
    }
    const char c = strText[i + 1];
    if (c == '%') {
      strOut += '%';
      ++i;
    } else if (!bReplaced && (c == 's' || c == 'S' || c == 'i' || c == 'd')) {
      strOut += szSeconds;
      bReplaced = true;
      ++i;
    } else if (!bReplaced && c == 'l' && i + 2 < strText.size() && (strText[i + 2] == 's' || strText[i + 2] == 'S')) {
      strOut += szSeconds;
      bReplaced = true;
      i += 2;
    } else {
      // Only the '%' is written; the next pass copies the character after it, so a second "%s"
      // stays readable in the output.
      strOut += '%';
    }
  }
  return strOut;
}

float FuseTimeHelper::GetFuseTime() const {
  // Tested against the array size and not the count, since a list with count 0 still has a held
  // time to return.
  if (m_Ld.m_FuseIndex >= kMaxFuseTimes) {
    FuseTimeHelperLocal::Report(__LINE__, "(0 <= nIndex) && (nIndex < size)");
    return 0.0f;
  }
  return m_Ld.m_FuseTimes[m_Ld.m_FuseIndex];
}

void FuseTimeHelper::SetFuseTime(uint32_t uFuseIndex) {
  const auto watch = WatchLogical(m_Ld);
  if (m_Ld.m_FuseCount == 0) return;
  // An index past the end picks the last time. Nothing is announced, unlike a change made by
  // Update.
  m_Ld.m_FuseIndex = uFuseIndex < m_Ld.m_FuseCount ? uFuseIndex : m_Ld.m_FuseCount - 1;
}

void FuseTimeHelper::SelectNearestFuseTime(float fSeconds) {
  const auto watch = WatchLogical(m_Ld);
  uint32_t uBest = 0;
  if (m_Ld.m_FuseCount > 1) {
    float fBest = std::fabs(m_Ld.m_FuseTimes[0] - fSeconds);
    for (uint32_t i = 1; i < m_Ld.m_FuseCount && i < kMaxFuseTimes; ++i) {
      const float fDiff = std::fabs(m_Ld.m_FuseTimes[i] - fSeconds);
      // The strict comparison gives a tie to the earlier entry: 2.5 s against 1, 2, 3 picks index
      // 1. A NaN request never compares as smaller and ends at index 0.
      if (fDiff < fBest) {
        fBest = fDiff;
        uBest = i;
      }
    }
  }
  m_Ld.m_FuseIndex = uBest;
}

void FuseTimeHelper::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  // Only records the event; the index moves at the next Update.
  m_Ld.m_Input.OnEvent(rEvent, FuseTimeHelperLocal::g_ChannelMap, "FuseTimeHelper",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

bool FuseTimeHelper::OnFuseGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<FuseTimeHelper*>(pData)->OnGuiInput(rEvent);
  return false;
}

bool FuseTimeHelper::IsValidData(const FuseData& d) {
  if (d.m_FuseCount > kMaxFuseTimes) return false;
  if (d.m_FuseCount > 0 && (d.m_FuseIndex >= d.m_FuseCount || d.m_BaseIndex >= d.m_FuseCount)) return false;
  // Covers an empty list, whose indices the line above does not test although GetFuseTime still
  // reads through them.
  if (d.m_FuseIndex >= kMaxFuseTimes || d.m_BaseIndex >= kMaxFuseTimes) return false;
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  for (uint32_t i = 0; i < d.m_FuseCount; ++i)
    if (!std::isfinite(d.m_FuseTimes[i])) return false;
  return true;
}

GADGET_HELPER_DATA_DEFINE(FuseTimeHelper, BaseEntity, FuseData)
