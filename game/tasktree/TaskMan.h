// The game's task manager: owns the task tree and drives it.
//
// The engine calls LogicalUpdate once per fixed 1/60 s logic tick and
// GraphicalUpdate once per frame. The logic tick runs, in a fixed order, the
// steps of other subsystems (registered as tick hooks), the game clocks, the
// floating-point mode, the walk of the task tree and the queued snapshot
// work. TaskMan also saves, restores and compares snapshots of the logical
// data of the whole tree, edits the tree and can lock it against changes.
//
// Tree snapshot layout (little-endian, no padding): logical time (f32),
// logical frame (u32), then the blocks of the tree's objects in pre-order.
// An object whose HasLogicalData answers false contributes nothing, and
// neither does its subtree.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

class TaskObject;

class TaskMan : public Service {
  QEB_DECLARE_CLASS_RECORD(TaskMan, XServiceClass)

 public:
  // The steps of other subsystems inside the logic tick and the graphical
  // pass, in the order they run. A hook gets the engine time and the time
  // since the previous tick (or frame); only the replay controller's answer
  // is used (true: busy). The program installs every step at start-up
  // (GameTickSteps); the level profiler's timing is TaskMan's own.
  enum TickStep : int32_t {
    kStep_PlatformPump,  // with the logic-tick argument true
    kStep_KeyboardLighting,
    kStep_ReplayPlayback,
    kStep_NetworkReceive,  // network games only
    kStep_UserManager,
    kStep_GuiInputRouting,
    kStep_NetworkSend,  // network games only
    kStep_ReplayRecording,
    kStep_UserInterface2D,
    kStep_NetworkPause,   // network games only
    kStep_InGameGuiPump,  // unless paused in a network game
    kStep_ScriptFibres,
    kStep_DestructionTick,    // unless paused
    kStep_EveryUpdateEvents,  // the event system's every-update type, before the tree walk
    kStep_JobPool,            // start the game job pool and wait for it
    kStep_ReplayController,
    kStep_PlatformPumpGraphical,  // with the logic-tick argument false
    kStep_UserInterface2DGraphical,
    kStep_InGameGuiFrame,
    kStep_KeyboardLightingUpdate,
    kStep_Count
  };
  using TickHook = bool (*)(float fTime, float fDelta);
  using Query = bool (*)();
  // The queued snapshot work after the walk and the job pool
  // (DataSnapshot::ProcessToDos unless replaced; null restores it).
  using SnapshotWork = void (*)();

  static void SetTickHook(TickStep eStep, TickHook pfnHook);
  // The step's entry, or null.
  static TickHook GetTickHook(TickStep eStep);
  // Whether the in-game clock is paused; whether the match is a network game.
  static void SetPausedQuery(Query pfnQuery);
  static void SetNetworkGameQuery(Query pfnQuery);
  static bool IsPaused();
  static bool IsNetworkGame();
  static void SetSnapshotWork(SnapshotWork pfnWork);
  // Set when the application runs without the platform layer.
  static void SetNoPlatform(bool bNoPlatform);

  static constexpr float kLogicStep = 1.0f / 60.0f;
  static constexpr uint32_t kSnapshotHeaderSize = 8;

  TaskMan();
  ~TaskMan() override;

  static TaskMan* GetInstance() { return c_pTheInstance; }

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 3; }
  HRESULT OnMessage(Message* pMsg) override;
  virtual HRESULT OnTaskBirth();
  virtual void OnTaskDeath() {}

  // Tree editing (each reports "!m_bLocked" while the tree is locked).
  void SetRoot(TaskObject* pRoot);
  TaskObject* GetRoot() const { return m_pRoot.Get(); }
  static void LinkChild(TaskObject* pParent, TaskObject* pChild);
  static void RemoveChild(TaskObject* pParent, TaskObject* pChild);
  static void RemoveAllChildren(TaskObject* pObject);
  void RemoveRoot();
  static void MoveChildToEnd(TaskObject* pParent, TaskObject* pChild);
  void LockTaskTree(bool bLocked) { m_bLocked = bLocked; }
  bool IsLocked() const { return m_bLocked; }
  static void SetTreeChanged();
  bool IsTreeChanged() const { return m_bTreeChanged; }
  // Counts every edit of any tree's links (and every manager made or gone):
  // a walk order kept from an unchanged count still holds the same objects.
  static uint32_t GetTreeEdits() { return s_uTreeEdits; }

  // Post-order over the descendants of pObject (not pObject itself).
  static void ShutdownSubtree(TaskObject* pObject);
  static void ReleaseGraphicsSubtree(TaskObject* pObject);
  static void FinishSubtree(TaskObject* pObject);
  static void SuspendSubtree(TaskObject* pObject);

  // Sets the logical time, the logical frame and the graphical time to 0
  // (the match and round logic do so at every round start).
  void ResetLogicalClocks() {
    m_LogicalTime = 0.0f;
    m_LogicalFrame = 0;
    m_PausedSteps = 0;
    m_bFrameStepped = false;
    m_GraphicalTime = 0.0f;
  }
  float GetLogicalTime() const { return m_LogicalTime; }
  uint32_t GetLogicalFrame() const { return m_LogicalFrame; }
  // The logical frame with the steps taken while the pause menu held the
  // clock (which stops the frame, not the steps): the same as the logical
  // frame until the menu first pauses play. Not logical data.
  uint32_t GetStepsWithPauses() const { return m_LogicalFrame + m_PausedSteps; }
  void SetPauseMenuOpen(bool bOpen) { m_bPauseMenuOpen = bOpen; }
  // The frame of the tick the match's input belongs to. A tick reads its
  // users' input under the frame it begins with and counts the frame on
  // before the objects update; input made during the objects' update (a
  // computer player's presses) belongs to that same tick, so until the tick
  // ends this answers the frame it began with. Between ticks it is the
  // logical frame.
  uint32_t GetInputFrame() const { return m_bFrameStepped ? m_LogicalFrame - 1 : m_LogicalFrame; }
  // The id of the keyboard lighting effect that shows the highlighted keys
  // (the tick's keyboard lighting step keeps it); -1 for none.
  int32_t GetLightingEffectId() const { return m_LightingEffectId; }
  void SetLightingEffectId(int32_t iId) { m_LightingEffectId = iId; }
  float GetTotalTime() const { return m_TotalTime; }
  // The running task manager's total time in whole milliseconds (0 without
  // one): the clock of what the person's input times (key repeat, the
  // GUI's fades), which keeps with the ticks rather than the wall clock.
  static uint64_t GetTotalTimeMs() {
    return c_pTheInstance != nullptr
               ? static_cast<uint64_t>(static_cast<double>(c_pTheInstance->m_TotalTime) * 1000.0)
               : 0;
  }
  float GetPausedTime() const { return m_PausedTime; }
  float GetGraphicalTime() const { return m_GraphicalTime; }
  int32_t GetLogicalUpdatesThisTick() const { return m_LogicalUpdates; }
  void SetGraphicalUpdateAll(int32_t iCount) { m_GraphicalUpdateAll = iCount; }
  int32_t GetGraphicalUpdateAll() const { return m_GraphicalUpdateAll; }
  bool IsInUpdate() const { return m_InUpdate; }
  static bool IsInLogicalStep();

  // Snapshots of the tree (never inside the logic tick).
  // 8 plus the data size of every object of the tree.
  uint32_t GetSnapshotSize();
  // The size a snapshot of the tree takes as it stands: 8 plus the data of
  // every object that is not left out.
  uint32_t GetSavedSnapshotSize();
  // Writes at most uCapacity bytes; returns the bytes written after the
  // header, or 0 (writing nothing) when the buffer is too small.
  uint32_t SaveSnapshot(uint8_t* pOut, uint32_t uCapacity);
  // The same snapshot written at uOffset of rOut in one walk of the tree,
  // the buffer grown as far as it must be (never shrunk: a buffer reused
  // tick after tick stops growing); returns the bytes written after the
  // header. Bytes past the snapshot are left as they were.
  uint32_t SaveSnapshot(std::vector<uint8_t>& rOut, size_t uOffset);
  // Restores the clocks and every object. The buffer must hold exactly the
  // snapshot of a tree shaped like this one: anything else is refused with
  // false and changes nothing.
  bool RestoreSnapshot(const uint8_t* pIn, uint32_t uSize);
  // Number of differences (headers only: 0 after reporting a mismatch).
  // Buffers of a size other than this tree's snapshot compare as different.
  uint32_t CompareSnapshots(const uint8_t* pThis, const uint8_t* pOther, uint32_t uSize, bool bHeaderOnly);
  static uint32_t SumDataChecksums(TaskObject* pObject);

  // The colours of the keyboard lighting, red in the low byte.
  static uint32_t PackColour(float fRed, float fGreen, float fBlue);

 private:
  static void RemoveSubtree(TaskObject* pObject);
  // The walks hold the objects they are inside without a counted reference
  // on each (a locked add and subtract for every object walked, most of a
  // walk's time): an object taken out of the tree while a walk is inside it
  // is held until the walk steps past it, and goes then, as it
  // did when the walk held a reference on it.
  static void EnterWalked(TaskObject* pObject);
  static void LeaveWalked(TaskObject* pObject);
  // Called before the tree lets go of an object.
  static void HoldIfWalked(TaskObject* pObject);
  static void ReleaseWalkHeld(TaskObject* pObject);
  // Calls walk on each child from pFirst on, inside it while walk runs; its
  // next sibling is read only afterwards (none once it was taken out).
  template <class Walk>
  static void WalkSiblings(TaskObject* pFirst, Walk&& walk);
  void LogicalWalk(TaskObject* pObject);
  // The children of a long list that a walk does something for, in order,
  // as they were while the tree's links and every object's flags stood at
  // the counts kept: for the logical walk the active ones and the suspended
  // ones with a suspended update, for the graphical walk the active ones
  // and the ones whose suspension is pending.
  struct KeptChildren {
    uint32_t uTreeEdits = 0;
    uint32_t uFlagChanges = 0;
    bool bKept = false;
    std::vector<TaskObject*> children;
    bool Holds() const;
  };
  using KeptChildrenMap = std::unordered_map<TaskObject*, KeptChildren>;
  // Walks the children of a list long enough to keep (kKeptChildrenAtLeast)
  // with the walk given, visiting only the kept ones while they hold.
  template <class Visited, class Walk>
  static void WalkKeptChildren(KeptChildrenMap& rMap, TaskObject* pParent, Visited&& isVisited, Walk&& walk);
  void LogicalWalkKeptChildren(TaskObject* pParent);
  static constexpr int32_t kKeptChildrenAtLeast = 16;
  void GraphicalWalk(TaskObject* pObject);
  static bool IsGraphicallyUpdated(const TaskObject* pObject);
  static bool CheckUnlocked();

  static inline TaskMan* c_pTheInstance = nullptr;
  static inline uint32_t s_uTreeEdits = 0;

  QebPtr<TaskObject> m_pRoot;
  // By parent; the entries stay where they are while a walk runs, and are
  // dropped between ticks once there are many.
  KeptChildrenMap m_KeptChildren;
  KeptChildrenMap m_KeptGraphicalChildren;
  float m_TotalTime = 0.0f;
  float m_LogicalTime = 0.0f;
  float m_LastLogicTime = 0.0f;
  uint32_t m_LogicalFrame = 0;
  // The running tick has counted the logical frame on.
  bool m_bFrameStepped = false;
  float m_PausedTime = 0.0f;
  uint32_t m_PausedSteps = 0;
  bool m_bPauseMenuOpen = false;
  float m_LastGraphicalTime = 0.0f;
  float m_GraphicalTime = 0.0f;
  int32_t m_LogicalUpdates = 0;
  bool m_bTreeChanged = false;
  bool m_InUpdate = false;
  bool m_bLocked = false;
  int32_t m_GraphicalUpdateAll = 0;
  int32_t m_LightingEffectId = -1;
};
