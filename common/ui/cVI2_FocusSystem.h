// cVI2_FocusSystem: a scene's focus list, its focused item and its default
// item. Least form: it knows its scene, the item focused and the default
// item, and forgets an item that leaves the scene; it builds no navigation
// list and moves no focus by input.
#pragma once

#include <cstdint>

class cVI2_2DP;
class cVI2_2DScene;

class cVI2_FocusSystem {
 public:
  void SetScene(cVI2_2DScene* pScene) { m_pScene = pScene; }
  cVI2_2DScene* GetScene() const { return m_pScene; }
  // The item leaves the list; a focused or default item is forgotten.
  void RemoveItem(cVI2_2DP* pItem);
  void Focus(cVI2_2DP* pItem);
  // The focused item, or null.
  cVI2_2DP* GetTopItem() const { return m_pTop; }
  cVI2_2DP* GetDefaultItem() const { return m_pDefault; }
  void SetDefaultItem(cVI2_2DP* pItem) { m_pDefault = pItem; }
  void ResetDefault() { m_pDefault = nullptr; }
  // Tab groups: this focus system opens none yet, so none is open and
  // closing a group closes nothing (false).
  bool HasOpenTab() const { return false; }
  bool HasOpenTabInGroup(uint32_t) const { return false; }
  bool CloseTabGroup(uint32_t) { return false; }
  void Clear() {
    m_pTop = nullptr;
    m_pDefault = nullptr;
  }

 private:
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pTop = nullptr;
  cVI2_2DP* m_pDefault = nullptr;
};
