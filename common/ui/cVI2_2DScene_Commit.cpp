// The scene's modified lock: input held back while an item's changes wait
// to be confirmed, and its replay once they are.
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_InputSystem.h"

namespace cVI2_2DSceneCommitDetail {
// Started on the lock target's event system each time a commit begins, as the item's cue to ask
// for confirmation.
constexpr int32_t kEventModifiedLock = 78;
}

// True when the focused item belongs to another lock group than the current target, and false when
// nothing is focused. It does not test whether a lock is held: with the target at 0, an item of a
// non-zero group gives true.
bool cVI2_2DScene::LeavesLockedGroup(const cVI2_2DP* pFocused) const {
  return pFocused && pFocused->GetModifiedLockGroup() != m_Commit.uLockTarget;
}

// Records the held input as an action of one user (kind 0), blocks input, then starts the event.
// The record is filled first, so the event finds it complete. An invalid target changes nothing
// and gives false; a valid one whose item is absent still blocks input and gives true.
bool cVI2_2DScene::BeginCommit(int32_t iUser, uint32_t uLockTarget, XID focusedID, int32_t iAction, bool) {
  const XID target = XID::FromU32(uLockTarget);
  if (!target.IsValid()) return false;
  m_Commit.uKind = 0;
  m_Commit.uLockTarget = uLockTarget;
  m_Commit.focusedID = focusedID;
  m_Commit.iAction = iAction;
  m_Commit.iUser = iUser;
  m_Commit.bInputBlocked = true;
  if (cVI2_2DP* pTarget = GetItem(target.GetIndex())) {
    if (cVI2_2DEventSys* pEvents = pTarget->GetEventSystem())
      pEvents->StartEvent(0.0f, cVI2_2DSceneCommitDetail::kEventModifiedLock);
  }
  return true;
}

// Pointer variant: kind 1 makes ResolveCommit replay a press and release at this position instead
// of the action.
bool cVI2_2DScene::BeginCommit(int32_t iUser, uint32_t uLockTarget, XID focusedID, int32_t iAction,
                               bool bFlag, float fX, float fY) {
  if (!BeginCommit(iUser, uLockTarget, focusedID, iAction, bFlag)) return false;
  m_Commit.uKind = 1;
  m_Commit.afPointer[0] = fX;
  m_Commit.afPointer[1] = fY;
  return true;
}

// A valid ID only moves the lock and leaves the held input as it is. An invalid one drops the
// whole record, so nothing is replayed.
void cVI2_2DScene::SetModifiedLockGroup(XID id) {
  if (id.IsValid()) {
    m_Commit.uLockTarget = id.ToU32();
    return;
  }
  m_Commit = PendingCommit();
}

void cVI2_2DScene::ReleaseLockGroup() {
  if (HasLockTarget()) ResolveCommit();
}

void cVI2_2DScene::ResolveCommit() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  cVI2_2DP* pBefore = m_FocusSystem.GetFocused();
  // Taken before the target is cleared below, since it depends on it.
  const bool bRequest = HasLockTarget() || m_Commit.uKind == 1 || m_Commit.iUser >= 0;
  // The lock is lifted before the replay, so that the replayed input does not meet the lock that
  // held it back.
  m_Commit.uLockTarget = 0;
  m_Commit.bInputBlocked = false;
  if (bRequest && (m_Commit.uKind == 1 || m_Commit.iUser >= 0)) {
    // The input goes to the item it was meant for.
    cVI2_2DP* pIntercepted = GetItem(m_Commit.focusedID.GetIndex());
    // The slot may hold another item by now, so the whole ID has to match and not just the index.
    if (pIntercepted && pIntercepted->GetID() != m_Commit.focusedID) pIntercepted = nullptr;
    m_FocusSystem.ForgetCurrent();
    m_FocusSystem.Rebuild(m_pRootNode, false);
    const bool bLive = pIntercepted && pIntercepted->IsActiveWithParents();
    if (bLive) {
      if (p2D) p2D->GetNavigation().SetFocusedItem(pIntercepted);
      // When the focus system refuses the item, it is told of the focus directly.
      if (!m_FocusSystem.FocusItem(pIntercepted)) pIntercepted->OnFocus();
    }
    if (m_Commit.uKind == 1) {
      // The pointer is replayed even when the intercepted item is gone or inactive, as it goes by
      // position.
      OnPointer(kPointerPress, m_Commit.afPointer[0], m_Commit.afPointer[1], 0.0f, 0.0f, 1.0f);
      OnPointer(kPointerRelease, m_Commit.afPointer[0], m_Commit.afPointer[1], 0.0f, 0.0f, 1.0f);
    } else if (p2D) {
      cVI2_InputSystem& input = p2D->GetInputSystem();
      cVI2_InputUser* pUser = input.GetUser(static_cast<uint32_t>(m_Commit.iUser));
      if (pUser && m_Commit.iAction > VI2_INPUT_ACTION_NONE && m_Commit.iAction < VI2_INPUT_ACTION_MAX) {
        // The replay is a press of its own: the hold the navigation kept on
        // the intercepted press would swallow it as a repeat.
        p2D->GetNavigation().ClearHeld();
        input.SetInputSource(cVI2_InputSystem::kSourceReplay);
        cVI2_InputAction& action = pUser->GetAction(m_Commit.iAction);
        action.UpdateDigital(true);
        input.SetInputSource(cVI2_InputSystem::kSourceReplay);
        action.UpdateDigital(false);
        // Back to normal, or later real input would count as a replay.
        input.SetInputSource(cVI2_InputSystem::kSourceNormal);
      }
    }
    // The item focused when the commit was resolved keeps its place.
    if (pBefore && GetItem(pBefore->GetID().GetIndex()) == pBefore) {
      m_FocusSystem.AddToNavigation(pBefore);
      m_FocusSystem.FocusItem(pBefore);
    }
    // The focus system is back on the earlier item, while the navigation stays on the intercepted
    // one.
    if (bLive && p2D) p2D->GetNavigation().SetFocusedItem(pIntercepted);
  }
  // Cleared last because the replay reads these fields. With kind 0 and user -1 a further call
  // replays nothing.
  m_Commit.uKind = 0;
  m_Commit.focusedID = XID();
  m_Commit.iAction = -1;
  m_Commit.iUser = -1;
}
