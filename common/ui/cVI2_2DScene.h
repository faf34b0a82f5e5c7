// cVI2_2DScene: one loaded front-end screen. A table of items indexed by
// the low half of their XID (1 to 9998), the root item "SceneRoot" under
// which the item tree hangs, 21 draw layers, a focus system, bookmarks and
// the state of the open drop-down and text entry. The flow system gives it
// time every logic tick and draws it on its pair of UI layers; scene
// callbacks look items up by name.
//
// Ownership: the scene owns its items and deletes them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/XUID.h"

class cVI2_2DP;
class cVI2_2DEvent;
class cVI2_2DMenu;

namespace Json {
class Value;
}

// An item a scene's callback waits on to take the flow on: the item's name
// and the event of it that the callback starts, whose timeline must hold a
// command that leaves the scene (an exit or a step back); 0 for an item
// whose events the callback does not rely on.
struct cVI2_SceneNeed {
  const char* pszItem;
  int32_t iEvent;
};

class cVI2_2DScene {
 public:
  static constexpr uint32_t kMaxItems = 9999;  // table length; index 0 unused
  static constexpr int32_t kLayers = 21;
  static constexpr int32_t kDirtyActionGroups = 100;
  // Scene flags.
  static constexpr uint32_t kFlagInitialised = 0x1;
  static constexpr uint32_t kFlagNeedsUpdate = 0x2;
  static constexpr uint32_t kFlagHidden = 0x4;
  static constexpr uint32_t kFlagDataRefresh = 0x8;
  // A start time that keeps an event's own time.
  static constexpr int32_t kKeepEventTime = 31268;

  struct Bookmark {
    cVUZ_String comment;
    int32_t iKey = 0;
  };

  cVI2_2DScene();
  virtual ~cVI2_2DScene();
  cVI2_2DScene(const cVI2_2DScene&) = delete;
  cVI2_2DScene& operator=(const cVI2_2DScene&) = delete;

  virtual void Clear();
  // The scene block of a scene file, or a library's top level.
  virtual bool SaveJSON(Json::Value& block);
  virtual bool LoadJSON(const Json::Value& block);
  virtual uint32_t GetUserValue() const { return m_UserValue; }
  virtual void SetUserValue(uint32_t u) { m_UserValue = u; }

  bool Initialise(uint32_t uRenderLayer);
  // Null for a type that cannot be created, an index out of range or taken.
  cVI2_2DP* CreateItem(uint16_t uType, uint32_t uID, uint32_t uParentID);
  bool AddItem(cVI2_2DP* pItem, uint32_t uID, bool bKeepID);
  void AddSubtree(cVI2_2DP* pItem);
  // The root is never removed.
  bool RemoveItem(uint32_t uIndex);
  // The item wherever the table holds it (its id may no longer name its
  // entry); false when the table does not hold it.
  bool RemoveItemAnywhere(cVI2_2DP* pItem);
  cVI2_2DP* GetItem(uint32_t uIndex) const;
  // Exact, case-sensitive; the lowest index wins; null or "" gives null.
  cVI2_2DP* FindItemByName(const char* pszName) const;
  // Items tell their scene when their name changes, so that the look-up by
  // name can filter the table by a hash of each name.
  void OnItemRenamed(const cVI2_2DP* pItem);
  static uint32_t NameHash(const char* pszName);
  // Why this scene cannot give its callback what it waits on ("" when it
  // can): the first need whose item (found as FindItemByName finds it) is
  // not there, lacks the event or whose event never leaves the scene.
  std::string DescribeUnmetNeed(std::span<const cVI2_SceneNeed> needs) const;
  cVI2_2DP* GetRoot() const { return m_pRootNode; }
  // One more than the highest index in use.
  uint32_t GetTableLength() const;
  uint32_t CountItems() const;

  void Update(double dTime, float fStep);
  // The data refresh of the current scene's update: data parents first,
  // then every other bound item, each marked data-dirty first while a
  // refresh of all data is pending (flags bit 3, cleared after).
  void RefreshDataItems();
  // A rectangle of the UI area, y up.
  struct Area {
    float fLeft, fBottom, fRight, fTop;
    bool Holds(const Area& other) const {
      return fLeft <= other.fLeft && fBottom <= other.fBottom && fRight >= other.fRight && fTop >= other.fTop;
    }
  };
  // The frame's pass: the focus check, the dirty action groups and the
  // legend start afresh, and the items are drawn layer by layer. Without
  // bDrawItems nothing is drawn (a scene above covers this one) and the
  // rest of the pass runs as it does when drawn. A plain quad or an engine
  // object that lies wholly in one of the hidden areas (the opaque quads of
  // the scenes above) is not drawn either, and its capture is released.
  void Render(bool bDrawItems = true, std::span<const Area> hidden = {});
  // Appends the areas the scene's opaque quads hide: each active, shown
  // plain quad (not a picture) with four opaque corners, neither clipped
  // nor turned, where the latest update put it. None until the scene has
  // been updated once.
  void CollectOpaqueAreas(std::vector<Area>& areas) const;
  void SetFocusItem(cVI2_2DP* pItem);
  // Pointer coordinates (y down), display offset and scale.
  cVI2_2DP* PickItem(float fX, float fY, float fOffsetX, float fOffsetY, float fScale) const;
  int32_t SendEvent(int32_t iStartTime, int32_t iType, int32_t iScope, uint32_t uSender, uint32_t uTarget);
  // A pointer event (UI units, y down) for the focused item: a press or a
  // release inside it reaches its accept and pointer hooks; a move while
  // the button is up moves the focus to the item under the pointer, and
  // the item focused before hears the move.
  static constexpr int32_t kPointerPress = 1;
  static constexpr int32_t kPointerMove = 2;
  static constexpr int32_t kPointerRelease = 4;
  void OnPointer(int32_t iKind, float fX, float fY, float fOffsetX, float fOffsetY, float fScale);
  void MoveLayer(cVI2_2DP* pItem, bool bUp);
  bool ContainsFocusedItem() const;
  // The highlighted (focused) item differs from the one at the end of the
  // previous update.
  bool HasHighlightChanged() const;

  // Menus with an activator: those whose callback record says "always"
  // are asked every update, the others only while the scene is the one
  // the flow drives. False when the menu has no valid activator or the
  // callback database does not know it.
  bool RegisterActivatorMenu(cVI2_2DMenu* pMenu);
  void UnregisterActivatorMenu(const cVI2_2DMenu* pMenu);
  size_t GetActivatorMenuCount(bool bAlways) const { return m_ActivatorMenus[bAlways ? 1 : 0].size(); }
  // Every menu of the table asks its activator.
  void EvaluateAllActivators();
  cVI2_2DP* GetListenerMenu() const { return m_pListenerMenu; }
  void SetListenerMenu(cVI2_2DP* pMenu) { m_pListenerMenu = pMenu; }

  // The modified lock. The game's data callbacks name an item holding
  // changes not yet confirmed (the lock target; the items of its group carry
  // its id in their modified-lock group). Input that would leave the group
  // meanwhile is held back as a pending commit, and the target's "ON
  // MODIFIED LOCK" event starts; resolving the commit replays the held-back
  // input on the item it was meant for.
  struct PendingCommit {
    uint32_t uLockTarget = 0;
    uint8_t uKind = 0;  // 0 an action, 1 the pointer
    XID focusedID;
    int32_t iAction = -1;
    int32_t iUser = -1;
    float afPointer[2] = {0.0f, 0.0f};
    float fPointer2 = 0.0f;
    bool bInputBlocked = false;
  };
  void SetLockTarget(uint32_t uTarget) { m_Commit.uLockTarget = uTarget; }
  uint32_t GetLockTarget() const { return m_Commit.uLockTarget; }
  // Both halves of the lock target are set.
  bool HasLockTarget() const { return XID::FromU32(m_Commit.uLockTarget).IsValid(); }
  bool IsInputBlocked() const { return m_Commit.bInputBlocked; }
  // Lets input through again while the request stays recorded.
  void ClearInputBlocked() { m_Commit.bInputBlocked = false; }
  const PendingCommit& GetPendingCommit() const { return m_Commit; }
  // Whether input on this item would leave the locked group.
  bool LeavesLockedGroup(const cVI2_2DP* pFocused) const;
  // False (nothing stored) unless both halves of the lock target are set.
  bool BeginCommit(int32_t iUser, uint32_t uLockTarget, XID focusedID, int32_t iAction, bool bFlag);
  bool BeginCommit(int32_t iUser, uint32_t uLockTarget, XID focusedID, int32_t iAction, bool bFlag, float fX,
                   float fY);
  void ResolveCommit();

  // Event helpers over the whole table.
  void FireEventOnAll(int32_t iType);
  void StopAllEvents();
  void ReleaseAllCaptures();

  // The event of the type a name such as "On User 12" or "Accept Pressed"
  // maps to, created in the item's table; null for any other name.
  cVI2_2DEvent* AttachEventByName(cVI2_2DP* pItem, const char* pszName, const char* pszEditorName);
  static int32_t EventTypeFromName(const char* pszName);
  void ActivateAll(float fTime);
  void ResetAllItems();
  // The item, its following siblings and all their descendants.
  void SetEventTimeInTree(float fValue, int32_t iType, cVI2_2DP* pFirst);
  void SetOwnerSceneAll(cVI2_2DScene* pScene);
  // Equal priorities: the later report wins.
  void ReportLegend(int32_t iPriority, cVI2_2DP* pMenu);
  bool LegendChanged() const { return m_pLegendMenu != m_pPrevLegendMenu; }
  cVI2_2DP* GetLegendMenu() const { return m_pLegendMenu; }
  // The legend text of the scene's help menu (the menu reported with the
  // highest priority); empty when it has none.
  const char* GetHelpText() const;

  // Bookmarks.
  void SetBookmark(int32_t iKey, const char* pszComment);
  void RemoveBookmark(int32_t iKey);
  void RemoveBookmark(int32_t iKey, const char* pszComment);
  // To the UI info log, between two rules of dashes.
  void LogBookmarks() const;
  const Bookmark* FindBookmark(int32_t iKey) const;
  void ClearBookmarks() { m_Bookmarks.clear(); }
  const std::vector<Bookmark>& GetBookmarks() const { return m_Bookmarks; }

  // The layer lists (items keep the links).
  cVI2_2DP* GetLayerHead(int32_t iLayer) const {
    return (iLayer >= 0 && iLayer < kLayers) ? m_pLayerHeads[iLayer] : nullptr;
  }
  void SetLayerHead(int32_t iLayer, cVI2_2DP* pItem) {
    if (iLayer >= 0 && iLayer < kLayers) m_pLayerHeads[iLayer] = pItem;
  }

  uint32_t GetFlags() const { return m_Flags; }
  // State flags the flow sets: 0x4 hidden, 0x8 refresh the items' data.
  void SetStateFlag(uint32_t uBits) { m_Flags |= uBits; }
  void ClearStateFlag(uint32_t uBits) { m_Flags &= ~uBits; }
  // The live flow scene item that shows this scene (not owned).
  void* GetFlowNode() const { return m_pFlowNode; }
  void SetFlowNode(void* pNode) { m_pFlowNode = pNode; }
  // The context id the scene hands to the data bindings of its items that
  // name none of their own.
  uint32_t GetNDSContextID() const { return m_NDSContextID; }
  void SetNDSContextID(uint32_t u) { m_NDSContextID = u; }
  // Set while a flow exit switches scenes; set once the flow closed the
  // scene behind a new one.
  bool IsTransitionBusy() const { return m_bTransitionBusy; }
  void SetTransitionBusy(bool b) { m_bTransitionBusy = b; }
  // The modified lock group: the lock target as the data callbacks see it,
  // the group of the item whose data the person changed last (the null id
  // until a data callback notes one). Setting the null id drops the group
  // and any input held back for it, which is never replayed.
  XID GetModifiedLockGroup() const { return XID::FromU32(m_Commit.uLockTarget); }
  void SetModifiedLockGroup(XID id);
  // The changes of the group are settled: the input held back meanwhile is
  // replayed on the item it was meant for (ResolveCommit) and the group is
  // dropped. Nothing happens while the scene holds no group.
  void ReleaseLockGroup();
  bool IsSceneClosed() const { return m_bSceneClosed; }
  void SetSceneClosed(bool b) { m_bSceneClosed = b; }
  void MarkNeedsUpdate() { m_Flags |= kFlagNeedsUpdate; }
  void SetForceDirty() { m_ForceDirty = 1; }
  uint32_t GetRenderLayer() const { return m_RenderLayer; }
  void SetRenderLayer(uint32_t u) { m_RenderLayer = u; }
  const cVUZ_String& GetFileName() const { return m_FileName; }
  void SetFileName(const char* psz) { m_FileName = psz; }
  float GetSceneTime() const { return m_SceneTime; }
  void SetStartTime(double d) { m_StartTime = d; }
  cVI2_FocusSystem& GetFocusSystem() { return m_FocusSystem; }
  // A focus request a scene file makes for one of its items (the item's
  // id, 0 for none): the scene's update gives the item the focus once it
  // is shown and the scene is the current one (a menu becomes the focus
  // group, its first item focused) and
  // then forgets the request; a request for no item of the scene is
  // forgotten at once.
  void SetFocusRequest(uint32_t uItemID) { m_uFocusRequest = uItemID; }
  uint32_t GetFocusRequest() const { return m_uFocusRequest; }
  bool HasFocusRequest() const {
    const XID id = XID::FromU32(m_uFocusRequest);
    return id.GetType() != 0 && id.GetIndex() != 0;
  }
  XUID& GetIDAllocator() { return m_IDs; }
  cVI2_2DP* GetOpenDropDown() const { return m_pOpenDropDown; }
  void SetOpenDropDown(cVI2_2DP* pItem) { m_pOpenDropDown = pItem; }
  cVI2_2DP* GetOpenTextEntry() const { return m_pOpenTextEntry; }
  void SetOpenTextEntry(cVI2_2DP* pItem) { m_pOpenTextEntry = pItem; }
  // An item that changed data marks its dirty-action group (0 to 99) for
  // the other items of the group; the marks live for one update.
  void SetDirtyAction(int32_t iGroup, cVI2_2DP* pItem);
  bool IsDirtyActionSetByOther(int32_t iGroup, const cVI2_2DP* pItem) const;

  // Renumbers the items densely in index order (the root keeps 1): each
  // item moves to its new table entry, then the tree resolves its ids
  // (ResolveIDs) with the scene as the 2-D system's current scene, whose
  // renumbering the commands read, and the index set keeps the new
  // numbers. False when the index set is locked.
  bool RemapItemIDs();
  // The new number of an old index while a renumbering runs: 0 for 0 and
  // for an index beyond the renumbered ones; outside one the index stays.
  uint32_t RemapIndex(uint32_t uIndex) const;
  // True the first time an item asks during a renumbering (and always
  // outside one): an item moved under a parent the walk has yet to reach
  // is not resolved twice.
  bool TakeForResolve(const cVI2_2DP* pItem);

  // Scene and library files (in the scene's own file).
  bool LoadFromLibrary(const char* pszName);

 private:
  void ClipPass(cVI2_2DP* pFirst, const float (&afRect)[4], bool bParentClipped);
  void PostLoad();
  void DeleteItem(cVI2_2DP* pItem);
  // A plain quad or an engine object drawn wholly inside one of the areas.
  bool IsUnderHiddenArea(const cVI2_2DP& item, std::span<const Area> hidden) const;

  uint32_t m_Flags = 0;
  uint32_t m_ForceDirty = 0;
  cVI2_FocusSystem m_FocusSystem;
  uint32_t m_uFocusRequest = 0;
  // Compared only, never followed: the item may have left the scene.
  const cVI2_2DP* m_pPreviousHighlight = nullptr;
  cVUZ_String m_FileName;
  XUID m_IDs;
  std::unique_ptr<cVI2_2DP*[]> m_pItems;
  std::unique_ptr<uint32_t[]> m_pNameHashes;  // per table index
  // No entry at or above this index is set (shrunk lazily by GetTableLength),
  // so the per-tick walks skip the empty top of the 9999-entry table.
  mutable uint32_t m_uTableEnd = 0;
  // The highest index a renumbering in progress covers (0 outside one).
  uint32_t m_uRemapHighest = 0;
  std::vector<uint8_t> m_Resolved;  // per new index, while renumbering
  cVI2_2DP* m_pRootNode = nullptr;
  float m_SceneTime = 0.0f;
  void* m_pFlowNode = nullptr;
  uint32_t m_NDSContextID = 0;
  double m_StartTime = 0.0;
  cVI2_2DP* m_pListenerMenu = nullptr;
  cVI2_2DP* m_pLayerHeads[kLayers] = {};
  std::vector<Bookmark> m_Bookmarks;
  PendingCommit m_Commit;
  // [0] asked while the scene is current, [1] always.
  std::vector<cVI2_2DMenu*> m_ActivatorMenus[2];
  std::vector<cVI2_2DP*> m_DataOrder;
  std::vector<uint8_t> m_DataVisited;  // per table index
  std::vector<uint32_t> m_DataVisitedAt;  // the indices marked by the last refresh
  std::vector<cVI2_2DP*> m_DataItems;  // the refresh's items that are no data parent (once known)
  uint32_t m_UserValue = 0;
  struct DirtyActionGroup {
    cVI2_2DP* pItem = nullptr;
    int32_t iFlag = 0;
  };
  DirtyActionGroup m_DirtyActionGroups[kDirtyActionGroups];
  uint32_t m_RenderLayer = 0;
  cVI2_2DP* m_pOpenDropDown = nullptr;
  cVI2_2DP* m_pOpenTextEntry = nullptr;
  cVI2_2DP* m_pLegendMenu = nullptr;
  cVI2_2DP* m_pPrevLegendMenu = nullptr;
  int32_t m_LegendPriority = -1;
  bool m_bTransitionBusy = false;
  bool m_bSceneClosed = false;
  // Updated since it was cleared: its items' places and colours are known.
  bool m_bUpdated = false;
};
