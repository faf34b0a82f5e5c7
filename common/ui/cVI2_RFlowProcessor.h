// cVI2_RFlowProcessor: what the front end shows, a stack of live flow items
// (clones of graph items), bottom to top. The logic pass evaluates every
// live item once per tick and moves the ones that are done to the leaving
// list; the render pass destroys the leaving items and draws the live
// scenes in stack order, each on its pair of UI layers.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_2DScene.h"

class cVI2_2DP;
class cVI2_RFlowBase;
class cVI2_RFlowScene;
class cVI2_RFlowSystem;

class cVI2_RFlowProcessor {
 public:
  explicit cVI2_RFlowProcessor(cVI2_RFlowSystem* pSystem) : m_pSystem(pSystem) {}
  ~cVI2_RFlowProcessor();
  cVI2_RFlowProcessor(const cVI2_RFlowProcessor&) = delete;
  cVI2_RFlowProcessor& operator=(const cVI2_RFlowProcessor&) = delete;

  void Reset();
  bool ProcessFlow(float fA, float fB, bool bPaused);
  bool RenderFlow(float fValue, int32_t& iLayerCounter, bool bFlag);
  // The live item for a graph item: the live one revived, or a new clone.
  cVI2_RFlowBase* EnterItem(cVI2_RFlowBase* pItem, cVI2_2DP* pCaller, XID origin);

  cVI2_RFlowScene* GetReturnScene() const;
  cVI2_RFlowScene* GetTopScene() const;
  cVI2_RFlowScene* GetTopActiveScene(bool bIncludeSystemMenus) const;
  cVI2_RFlowScene* GetTopShowOnlyMeScene() const;
  bool IsLive(XID id) const;
  cVI2_RFlowBase* FindLive(XID id) const;
  bool HasShowOnlyMeScene() const;
  bool HasDialogScene() const;
  bool IsDestructiveInviteShowing() const;
  int32_t GetLayerCount() const;
  bool IsTopItem(const cVI2_RFlowBase* pItem) const;
  // True when the item is the scene on top: the last live scene that is
  // loaded and shown. False for null or while no scene qualifies.
  bool IsCurrentScene(const cVI2_RFlowBase* pItem) const;
  void MarkAllDeletable();
  void MarkSystemMenusDeletable();
  void CloseItem(XID id);
  void CloseAllButTop();
  void CloseAllButTopKeepActive();
  void CloseItemsAbove(const cVI2_RFlowBase* pItem);
  // Back navigation from a live scene: it becomes deletable and not
  // returnable; the nearest live scene below it opens again (not deletable)
  // and its focused item becomes the UI's focused item. That scene, or null.
  cVI2_RFlowScene* ReturnFrom(cVI2_RFlowScene* pCurrent);
  bool RemoveItem(cVI2_RFlowBase* pItem);
  void DeleteAllLive();

  bool IsRunning() const { return m_bRunning; }
  bool IsLoadingScreenUp() const { return m_bLoadingScreenUp; }
  size_t GetLiveCount() const { return m_Live.size(); }
  cVI2_RFlowBase* GetLive(size_t i) const { return i < m_Live.size() ? m_Live[i].get() : nullptr; }
  size_t GetLeavingCount() const { return m_Leaving.size(); }

 private:
  // Takes the live item at that position off the stack: onto the leaving
  // list, or destroyed at once while the flow is interruptible.
  void Drop(size_t uPosition);
  // The return scene becomes current again as an item leaves.
  void Uncover(const cVI2_RFlowBase* pItem);
  bool SkippedDialog(const cVI2_RFlowBase* pItem) const;
  // A live scene that the render pass considers: not a system dialog while
  // those are kept off screen.
  bool IsDrawnScene(const cVI2_RFlowBase* pItem) const;
  // The areas hidden by opaque quads (cVI2_2DScene::CollectOpaqueAreas)
  // of the active scenes, gathered from the top down: m_HiddenCounts[i] of
  // them lie above the live item i. Answers the position of the topmost
  // scene that covers the whole UI area, 0 when none does: the scenes
  // below it are not drawn.
  size_t GatherHiddenAreas();

  cVI2_RFlowSystem* m_pSystem = nullptr;
  bool m_bRunning = false;
  bool m_bLoadingScreenUp = false;
  std::vector<std::unique_ptr<cVI2_RFlowBase>> m_Live;
  std::vector<std::unique_ptr<cVI2_RFlowBase>> m_Leaving;
  // The render pass's (kept to spare allocations).
  std::vector<cVI2_2DScene::Area> m_HiddenAreas;
  std::vector<size_t> m_HiddenCounts;
};
