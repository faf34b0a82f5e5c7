// cVI2_FocusSystem: a scene's keyboard and pad focus. It keeps the history
// stack of focused items, the navigation list of the items that may take
// focus (sorted top of the screen first), the scene's active menu (the
// default item that scopes navigation) and the scene's tab-button groups,
// and moves the focus: to the item linked in a direction, else to the
// nearest suitable item in that direction; to the first or last item; to
// an item picked by the pointer; back to the previous item. The UI's
// focused item (the navigation's) always equals this system's current item.
//
// Coordinates are the items' final positions: centred, y up. Every
// operation that changes the focus does nothing unless the scene is the one
// the flow system is currently driving. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class cVI2_2DP;
class cVI2_2DScene;

class cVI2_FocusSystem {
 public:
  static constexpr uint32_t kStackSize = 100;
  static constexpr int32_t kListSize = 200;
  static constexpr int32_t kListUsed = 199;
  enum Direction : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

  cVI2_FocusSystem() = default;
  virtual ~cVI2_FocusSystem() = default;
  cVI2_FocusSystem(const cVI2_FocusSystem&) = delete;
  cVI2_FocusSystem& operator=(const cVI2_FocusSystem&) = delete;

  // The 2-D scene the flow system is currently driving, or null.
  static cVI2_2DScene* CurrentScene();
  bool IsSceneCurrent() const;

  void SetScene(cVI2_2DScene* pScene) { m_pScene = pScene; }
  cVI2_2DScene* GetScene() const { return m_pScene; }

  // Empties the stack (clearing the items' registered flags) and the list,
  // forgets the default, last focused item and current tab group, and asks
  // for a rebuild.
  virtual void Reset();
  // Rebuilds the navigation list from an item (null: the default item's
  // first child), then takes the initial focus.
  void Rebuild(cVI2_2DP* pFrom, bool bRestore);
  void FocusInitial(cVI2_2DP* pItem);
  // A listed item becomes current and takes the focus (true); null takes the
  // focus away (false).
  bool FocusItem(cVI2_2DP* pItem);
  void FocusFirst();
  void FocusLast();
  void FocusPreferred();
  bool MoveLeft() { return Move(kLeft); }
  bool MoveRight() { return Move(kRight); }
  bool MoveUp() { return Move(kUp); }
  bool MoveDown() { return Move(kDown); }
  bool Move(Direction eDirection);
  // The scene's update offers every menu it walks: the default item is the
  // active menu with the greatest focus order.
  void OfferDefault(cVI2_2DP* pMenu);
  // Onto the top of the stack (once); a full stack drops its oldest entry.
  void Push(cVI2_2DP* pItem);
  // Out of the stack; null removes the oldest entry.
  void Remove(cVI2_2DP* pItem);
  // An item leaving the scene: out of the stack and the list, forgotten as
  // default and last focused item and as the UI's focused item.
  void RemoveItem(cVI2_2DP* pItem);
  // The top of the stack when it is focused.
  cVI2_2DP* GetFocused() const;
  cVI2_2DP* FindTopFocusable() const;
  void RefocusTop();
  void Reassert();
  // At the start of every render of the current scene.
  void Validate();
  // Appends an item to the navigation list; -1 once it holds 199.
  int32_t AddToNavigation(cVI2_2DP* pItem);

  // Tab groups (filled by the rebuild).
  bool ActivateTabGroup(int32_t iGroup);
  bool IsTabGroupActive(int32_t iGroup) const;
  // 0: the left (then up) link of the group's selected tab, 1: the right
  // (then down) link.
  void JumpFromTab(int32_t iVariant);
  // Closes every tab of the group (their pages leave) and refreshes the
  // focus; true when one of the group's tabs was open.
  bool CloseTabGroup(int32_t iGroup);
  bool IsTabGroupOpen(int32_t iGroup) const { return IsTabGroupActive(iGroup); }
  bool HasOpenTab() const;

  cVI2_2DP* GetDefaultItem() const { return m_pDefault; }
  cVI2_2DP* GetLastFocused() const { return m_pLastFocused; }
  bool IsRebuildNeeded() const { return m_bRebuildNeeded; }
  // No current entry and no default item (the list itself stays).
  void ForgetCurrent() {
    m_CurrentIndex = 0;
    m_pDefault = nullptr;
  }
  // The navigation list is rebuilt at the next validation.
  void RequestRebuild() { m_bRebuildNeeded = true; }
  int32_t GetNavigationCount() const { return m_NavCount; }
  cVI2_2DP* GetNavigationItem(int32_t i) const {
    return (i >= 0 && i < m_NavCount) ? m_Navigation[i] : nullptr;
  }
  int32_t GetCurrentIndex() const { return m_CurrentIndex; }
  uint32_t GetStackDepth() const { return m_StackDepth; }
  // Entry 0 is the oldest.
  cVI2_2DP* GetStackEntry(uint32_t i) const { return i < m_StackDepth ? m_Stack[i] : nullptr; }
  int32_t GetCurrentTabGroup() const { return m_CurrentTabGroup; }

 private:
  void FocusCurrent();
  int32_t FindInList(const cVI2_2DP* pItem) const;
  void Collect(cVI2_2DP* pFirst);
  static bool IsLive(const cVI2_2DP* pItem);
  bool IsTabOfGroup(const cVI2_2DP* pItem, int32_t iGroup) const;

  cVI2_2DP* m_Stack[kStackSize] = {};
  uint32_t m_StackDepth = 0;
  cVI2_2DP* m_Navigation[kListSize] = {};
  int32_t m_NavCount = 0;
  int32_t m_CurrentIndex = 0;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pDefault = nullptr;
  bool m_bRebuildNeeded = true;
  cVI2_2DP* m_pLastFocused = nullptr;
  std::map<int32_t, std::vector<cVI2_2DP*>> m_TabGroups;
  int32_t m_CurrentTabGroup = 0;
};
