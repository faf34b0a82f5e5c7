/*
 * Builds a text key from a comment kind and a variant, fetches its text from GuiTextLib, and keeps
 * texts in a ring until a consumer pops them. The getters and the queue are separate: a getter
 * returns a text but queues nothing, so the caller hands it to AddMessage or ShowPriorityMessage.
 * m_uRead, m_uWrite and m_uCommQueueSize must change together, because read equals write for an
 * empty ring and for a full one, and only the size tells them apart. Initialize discards whatever
 * is queued, so it has to run before messages are added.
 */
#include "game/audio/CommentaryMan.h"

#include <cstdio>

#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_CommentaryManInfo = {
    "CommentaryMan", 0, sizeof(CommentaryMan), &CLSID_CommentaryMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass CommentaryMan::c_class(&s_CommentaryManInfo, &BaseManager::c_class,
                                    &QebCreateTracked<CommentaryMan>, kCategoryEntity, nullptr);

namespace {

struct KindStrings {
  const char* pszPrefix;
  uint32_t uVariants;
};

// Text key prefix and number of variants of each kind.
constexpr KindStrings kKinds[CommentaryMan::kNumKinds] = {
    {"Com.TurnStart.", 10},          {"Com.LandDeath.", 17},         {"Com.WaterDeath.", 19},
    {"Com.TeamDeath.", 20},          {"Com.ZarnKill1.", 12},         {"Com.ZarnKill2.", 10},
    {"Com.ZarnKill3.", 7},           {"Com.ZarnKill4.", 6},          {"Com.ZarnKill5.", 6},
    {"Com.ZarnKill6.", 6},           {"Com.ZarnKill7.", 5},          {"Com.ZarnKill8.", 5},
    {"Com.ZarnKill9.", 5},           {"Com.ZarnKill10.", 3},         {"Com.CrateDrop.", 7},
    {"Com.WeaponsCrateDrop.", 4},    {"Com.CraftCrateDrop.", 1},     {"Com.HealthDrop.", 10},
    {"Com.VehicleDrop.", 1},         {"Com.DelayOver.", 5},          {"Com.3MinutesLeft.", 6},
    {"Com.SuddenDeath.", 12},        {"Com.GameDrawn.", 6},          {"Com.TeamWin.", 11},
    {"Com.TeamCrafting.", 5},        {"Com.VehicleDestroyed.", 3},   {"Com.ReplayComments.", 10},
    {"Comm.RopesLeft.", 1},          {"Com.BaseballBat.", 1},        {"Com.NoUpgradeSlots.", 1},
    {"Com.NotEnoughAmmo.", 1},       {"Com.MissingIngredients.", 1}, {"Com.CraftingInProgress.", 1},
    {"Com.DismantleInProgress.", 1}, {"Com.WeaponDelayed.", 1},
};

}  // namespace

CommentaryMan::CommentaryMan() {
  // A second manager is reported but still takes over as the instance. The destructor clears the
  // pointer only when it is its own, so deleting the older manager leaves the newer one reachable.
  if (c_pTheInstance != nullptr) QebAssertFailed("CommentaryMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

CommentaryMan::~CommentaryMan() {
  if (c_pTheInstance == nullptr) QebAssertFailed("CommentaryMan", __LINE__, "c_pTheInstance != 0");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void CommentaryMan::Initialize() {
  // Old texts stay in their slots; with the size at 0 nothing reads them before they are
  // overwritten.
  m_uCommQueueSize = 0;
  m_uRead = 0;
  m_uWrite = 0;
  m_bPriorityPending = false;
  const HRESULT hResult = GameOptions::GetFloat("DefaultCommentaryDisplayTime", m_fDefaultDisplayTime);
  if (hResult != S_OK)
    QebAssertFailed("CommentaryMan", __LINE__,
                    "hResult == S_OK && \"DefaultCommentaryDisplayTime should be defined in GameOption\"");
}

uint32_t CommentaryMan::GetNumVariants(uint32_t uKind) {
  return uKind < kNumKinds ? kKinds[uKind].uVariants : 0;
}

XString CommentaryMan::GetComment(uint32_t uKind, uint32_t uChoice) {
  if (IsInSimulation()) return XString();
  const uint32_t uVariants = GetNumVariants(uKind);
  if (uVariants == 0) {
    QebAssertFailed("CommentaryMan", __LINE__, "kuNumStrings[comment] > 0");
    return XString();
  }
  if (!(uChoice < uVariants))
    QebAssertFailed("CommentaryMan", __LINE__, "uStrChoice < kuNumStrings[comment]");
  char szKey[256];
  // Choices count from 0 but the text keys count from 1: kind 13 with choice 2 gives
  // "Com.ZarnKill10.3", the last of its three variants.
  std::snprintf(szKey, sizeof(szKey), "%s%u", kKinds[uKind].pszPrefix, uChoice + 1u);
  return GuiTextLib::GetText(szKey);
}

XString CommentaryMan::GetFixedComment(uint32_t uKind) {
  if (GetNumVariants(uKind) != 1)
    QebAssertFailed(
        "CommentaryMan", __LINE__,
        "kuNumStrings[comment] == 1 && \"GetFixedComment called for comment with multiple options!\"");
  return GetComment(uKind, 0);
}

XString CommentaryMan::GetRandomComment(uint32_t uKind) {
  const uint32_t uVariants = GetNumVariants(uKind);
  // An unknown kind has 0 variants and a fixed one has 1; neither moves the logical generator.
  const uint32_t uChoice = uVariants > 1 ? QebLogicalRandomIndex(uVariants) : 0;
  return GetComment(uKind, uChoice);
}

void CommentaryMan::AddMessage(const XString& strText, bool bFlush) {
  AddTimedMessage(strText, m_fDefaultDisplayTime, bFlush);
}

void CommentaryMan::AddTimedMessage(const XString& strText, float fDisplayTime, bool bFlush) {
  if (IsInSimulation()) return;
  if (bFlush) {
    m_uRead = m_uWrite;
    m_uCommQueueSize = 0;
  }
  // Popping the oldest text frees the slot about to be written. With four waiting and read and
  // write both at 1, the pop moves read to 2, the new text goes into slot 1 and write becomes 2,
  // so the ring is full again.
  if (m_uCommQueueSize == kQueueSize) PopMessage();
  m_Queue[m_uWrite].m_Text = strText;
  m_Queue[m_uWrite].m_DisplayTime = fDisplayTime;
  ++m_uCommQueueSize;
  m_uWrite = (m_uWrite + 1) % kQueueSize;
}

// There is a single priority slot: a second message replaces one that has not been taken yet. The
// queue is not touched.
void CommentaryMan::ShowPriorityMessage(const XString& strText, float fDisplayTime) {
  if (IsInSimulation()) return;
  m_Priority.m_Text = strText;
  m_Priority.m_DisplayTime = fDisplayTime;
  m_bPriorityPending = true;
}

CommentaryMessage CommentaryMan::PopMessage() {
  if (m_uCommQueueSize == 0) {
    QebAssertFailed("CommentaryMan", __LINE__, "m_uCommQueueSize>0 && \"Nothing to pop\"");
    return CommentaryMessage();  // an empty queue gives an empty text and stays as it is
  }
  CommentaryMessage message = m_Queue[m_uRead];
  --m_uCommQueueSize;
  m_uRead = (m_uRead + 1) % kQueueSize;
  return message;
}

// Only the flag is cleared, so a call with nothing pending hands out the previous message again;
// test HasPriorityMessage first.
CommentaryMessage CommentaryMan::TakePriorityMessage() {
  m_bPriorityPending = false;
  return m_Priority;
}
