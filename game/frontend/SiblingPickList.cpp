/*
 * Runs one profile choice at a time through file-level state: opening fills the list and records
 * the callback, its context and the current sibling, and the list's answer comes back through
 * OnPicked. That function applies the choice with SetActiveSibling, clears the state and only then
 * calls the opener. The open call refuses to start while any of that state is still held, so each
 * way of ending a choice has to clear all of it.
 */
#include "game/frontend/SiblingPickList.h"

#include "game/frontend/FePickList.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiText.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/UserDataCache.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace {

constexpr const char* kSiblingPickListUnit = "SiblingPickList";
constexpr uint32_t kRows = 5;

// Non-null exactly while a list is open; IsSiblingPickListOpen tests nothing else.
QebPtr<FePickList> g_pPickList;
// An answered list: it is still answering when its observer runs, so it is
// let go at the next open (or the shutdown), not there.
QebPtr<FePickList> g_pAnsweredList;
SiblingPickCallback g_CallbackFunc = nullptr;
void* g_CallbackContext = nullptr;
Sibling g_CurrentSibling;

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed(kSiblingPickListUnit, iLine, pszExpression); }

// The low id is the sibling index that OpenSiblingPickList gave the row. Event 0 leaves the chosen
// sibling empty, and so does picking the current sibling again, so the opener cannot tell these
// two apart. An unexpected event is reported but still closes the list and calls back with an
// empty sibling.
void OnPicked(uint32_t uIdLow, uint32_t /*uIdHigh*/, int32_t iEvent, void* /*pContext*/) {
  Sibling chosen;
  if (iEvent == FePickListImplInterface::kEvent_Chosen) {
    chosen = Sibling(g_CurrentSibling.GetGamer(), static_cast<int32_t>(uIdLow));
    if (chosen != g_CurrentSibling)
      SetActiveSibling(chosen);
    else
      chosen = Sibling();
  } else if (iEvent != 0) {
    Report(__LINE__,
           "false && \"shouldn't get this response - different bits of code are mismatched in their expectations\"");
  }
  // The callback and context are copied out and the state cleared before the call, so inside the
  // callback the list already counts as closed.
  const SiblingPickCallback pfnCallback = g_CallbackFunc;
  void* pContext = g_CallbackContext;
  g_CallbackFunc = nullptr;
  g_CallbackContext = nullptr;
  g_CurrentSibling = Sibling();
  // The second pointer takes the list before the first lets go, so it is never without an owner
  // while it is still answering.
  g_pAnsweredList = g_pPickList;
  g_pPickList = nullptr;
  if (pfnCallback != nullptr) pfnCallback(chosen.GetGamer(), chosen.GetIndex(), pContext);
}

}  // namespace

bool IsSiblingPickListOpen() { return g_pPickList.Get() != nullptr; }

FePickList* GetSiblingPickList() { return g_pPickList.Get(); }

// Drops a pending callback without calling it: an opener whose list is still up gets no answer.
void ShutdownSiblingPickList() {
  g_pAnsweredList = nullptr;
  g_pPickList = nullptr;
  g_CallbackFunc = nullptr;
  g_CallbackContext = nullptr;
  g_CurrentSibling = Sibling();
}

void OpenSiblingPickList(int32_t iGuiUser, SiblingPickCallback pfnCallback, void* pContext) {
  // Each leftover is reported by its own expression, and one is enough to refuse. The refused
  // opener's callback is not kept or called, and the open list's state stays untouched.
  const struct {
    bool bHeld;
    const char* pszExpression;
  } checks[] = {{g_pPickList.Get() != nullptr, "g_pPickList == 0"},
                {g_CallbackFunc != nullptr, "g_CallbackFunc == 0"},
                {g_CallbackContext != nullptr, "g_CallbackContext == 0"},
                {g_CurrentSibling.IsValid(), "!g_CurrentSibling.IsValid()"}};
  bool bOpen = false;
  for (const auto& check : checks)
    if (check.bHeld) {
      Report(__LINE__, check.pszExpression);
      bOpen = true;
    }
  if (bOpen) return;
  g_pAnsweredList = nullptr;
  g_CallbackFunc = pfnCallback;
  g_CallbackContext = pContext;
  g_CurrentSibling = UserMan::GetSiblingForGuiUser(iGuiUser);
  const QebPlatform::Gamer gamer = g_CurrentSibling.GetGamer();
  // The list takes an unsigned user, so a negative one is turned into 0; a plain cast of -1 would
  // give 4294967295.
  g_pPickList = new FePickList(Gui::Hash("ScreenPickListNew"), kRows, static_cast<uint32_t>(iGuiUser < 0 ? 0 : iGuiUser),
                               false);
  // Names are shown as they stand (labels are never formats).
  g_pPickList->AddHeading(Gui::Text(gamer.GetName().GetText()));
  g_pPickList->AddItem(Gui::Text(SaveGameHelper::GetSiblingName(g_CurrentSibling).c_str()), Gui::Text(""),
                       static_cast<uint32_t>(g_CurrentSibling.GetIndex()), 0, true);
  const uint32_t uCount = SaveGameHelper::GetNumSiblings(gamer.GetCode());
  // The current sibling already has the first row and is skipped here. With siblings 0, 1 and 2
  // and 1 current, the rows read 1, 0, 2.
  for (uint32_t i = 0; i < uCount; ++i) {
    const Sibling other = SaveGameHelper::GetSibling(gamer, i);
    if (other == g_CurrentSibling || !other.IsValid()) continue;
    g_pPickList->AddItem(Gui::Text(SaveGameHelper::GetSiblingName(other).c_str()), Gui::Text(""),
                         static_cast<uint32_t>(other.GetIndex()), 0, true);
  }
  g_pPickList->AddObserver(&OnPicked, nullptr);
  g_pPickList->Show();
}

// The order matters: the old default is read before it is overwritten, and the old peep's cached
// data is removed before the peep changes sibling. The new sibling's peep is looked up after the
// replacement, since only then can it be the moved one. A sibling without a peep skips its cache
// step.
void SetActiveSibling(const Sibling& rSibling) {
  const Sibling old = SaveGameHelper::GetDefaultSibling(rSibling.GetGamer());
  SaveGameHelper::SetDefaultSibling(rSibling);
  const PeepIndex uOldPeep = UserMan::GetPeepForSibling(old);
  if (uOldPeep != UserMan::kInvalidPeep) UserDataCache::RemoveUser(uOldPeep, -1);
  UserMan::ReplacePeepSibling(old, rSibling);
  const PeepIndex uNewPeep = UserMan::GetPeepForSibling(rSibling);
  if (uNewPeep != UserMan::kInvalidPeep) UserDataCache::AddUser(uNewPeep, -1);
}
