// What the hand-written scene files share: finding a scene's elements by
// name (a missing one is reported with the file's own text), reaching an
// item's events by type and starting them, the flow item behind a scene,
// and the toolkit's last input action code. Logic and render passes of the
// UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DEvent;
class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

namespace QebPlatform {
class Gamer;
}

namespace UICB_SceneSupport {

// Item event types: "ON USER 1" to "ON USER 10" are 9 to 18.
inline constexpr int32_t kEvent_User1 = 9;
inline constexpr int32_t kEvent_User2 = 10;
inline constexpr int32_t kEvent_User3 = 11;
inline constexpr int32_t kEvent_User4 = 12;
inline constexpr int32_t kEvent_User5 = 13;
inline constexpr int32_t kEvent_User6 = 14;
inline constexpr int32_t kEvent_User10 = 18;

// A scene file's handlers, one per message it handles (null: not handled).
struct Handlers {
  int (*pfnEnter)(cVI2_2DP*) = nullptr;   // VI2CB_MSG_ENTER
  int (*pfnUpdate)(cVI2_2DP*) = nullptr;  // VI2CB_MSG_UPDATE
  int (*pfnExit)(cVI2_2DP*) = nullptr;    // VI2CB_MSG_EXIT
  int (*pfnResume)(cVI2_2DP*) = nullptr;  // VI2CB_MSG_RESUME
  int (*pfnRender)(cVI2_2DP*) = nullptr;  // VI2CB_MSG_RENDER
  int (*pfnLeave)(cVI2_2DP*) = nullptr;   // VI2CB_MSG_LEAVE
};
// A scene callback's dispatch: the handler of the message, or 1 without any
// work for a message the file does not handle (the start-up probe's 0, the
// first render, the pre-exit and anything else).
int Route(const Handlers& handlers, cVI2_2DP* pCaller, VI2_CB_MESSAGE message);

// The element of the scene with that name; null (after reporting
// pszMissing through the assertion handler) when there is none.
cVI2_2DP* FindElement(cVI2_2DScene* pScene, const char* pszName, const char* pszMissing);
// The item's event of a type, or null (no item, no event table, no event).
cVI2_2DEvent* GetEvent(const cVI2_2DP* pItem, int32_t iType);
// Starts the event: running, its play position and previous position 0.
// False when the item has no such event.
bool StartEvent(const cVI2_2DP* pItem, int32_t iType);
// The event's play position; -1 when there is no such event.
float GetEventTime(const cVI2_2DP* pItem, int32_t iType);
// The caller's scene and that scene's flow item (null when absent).
cVI2_2DScene* SceneOf(const cVI2_2DP* pCaller);
cVI2_RFlowScene* FlowSceneOf(const cVI2_2DP* pCaller);
// Activates or deactivates the item; nothing for a null one.
void SetActive(cVI2_2DP* pItem, bool bActive);
// Texts equal when letter case is folded by ASCII.
bool EqualsNoCase(const char* pszA, const char* pszB);
void ReportMissingCaller();
// A scene file's cache takes the caller, its scene and that scene's flow
// item (the members m_pCaller, m_pScene and m_pFlowScene); "pCaller != NULL"
// is reported for a null caller.
template <class Data>
void StoreCaller(Data& data, cVI2_2DP* pCaller) {
  if (!pCaller) ReportMissingCaller();
  data.m_pCaller = pCaller;
  data.m_pScene = SceneOf(pCaller);
  data.m_pFlowScene = FlowSceneOf(pCaller);
}
// The toolkit's last input action code and its reset.
// Marks (or unmarks) the primary local user's platform gamer as involved
// in a kind of activity (the platform's involvement kinds); nothing when
// there is no primary user or it has no gamer.
void SetPrimaryGamerInvolved(int32_t iKind, bool bInvolved);

int32_t GetLastInputCode();
void SetLastInputCode(int32_t iCode);

// An engine-object item ("QEB_...") plays a mesh description of the UI
// resource system ("Name.xDesc", found by its extension's type): the item
// takes the resource, its queue becomes the one animation, looped or not,
// from the start at its next draw. False (and nothing changes) when the
// description is not found; an item that is null or not an engine object
// is left alone.
bool PlayEngineObject(cVI2_2DP* pItem, const char* pszDescription, const char* pszAnimation, bool bLoop);
// The same in two halves, for an item that plays one description often: the
// description's resource id (0 when it is not found), then the play with
// that id, which allocates nothing once the item's queue has held one name.
uint32_t FindEngineObjectResource(const char* pszDescription);
void PlayEngineObjectResource(cVI2_2DP* pItem, uint32_t uResourceID, const char* pszAnimation, bool bLoop);
// A theme's front-end resource by its file name: in the resource system's
// legacy pack-name mode through its remapping look-up, otherwise by the
// type of its extension and the name with its separators folded ("\\" and
// "//" to "/"). 0 when it is not found (or the name is null or empty).
uint32_t FindFrontEndResource(const char* pszFileName);

// A signed-in gamer to the save manager: set up from the template and its
// save loaded, unless the manager knows the gamer already, in which case
// the primary user takes the saved teams read before it had a peep.
// Nothing without the save manager.
void HandGamerToSaves(const QebPlatform::Gamer& gamer);

// The match's scenery as its round begins again (a restart from the pause
// menu, a training run given up at its results): the effects manager's
// reset command (its one-shot particle effects go at its next update),
// the world's destruction and runtime triggers reset, and every event
// sequence started again. Each missing service is passed over.
void ResetRoundScenery();
// The tally of a level played again (a restart or a give-up), with the
// match's mission and the turns played, while the tally manager exists.
void TallyLevelRestarted();

// The generated world goes to the match in two steps. A front-end screen's
// drawn frame hands the random generator's pending world to its resource
// manager, once until the next load (the WAD system's world flag, set to 1
// by it, says it was done); a load of a world clears the pending world and
// the flag. False (nothing done) without the WAD system, which is reported.
bool HandOverPendingWorld();
bool ClearPendingWorldForLoad();

}  // namespace UICB_SceneSupport

// The toolkit's input and focus state that the scenes share, back to how
// it starts: the navigation's blocked and held codes, its focused item and
// repeat counter, the last released code and its user, and the item under
// the pointer. Leaving the online screens and the return to the title do
// it, so that no stale input or focus reaches the next scene.
void UICB_ClearSharedHudState();
