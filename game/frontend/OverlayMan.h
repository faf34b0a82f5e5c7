// The overlay notifications: short notices (a milestone's progress, say)
// shown one at a time in a panel that slides up from below the screen's
// bottom edge, stays a while and slides back out.
//
// Notices wait in three queues, queue 2 served first. The panel is the GUI
// item "DropdownDialog", made under the overlays root; its children
// "Title1"/"Message1" (with the progress bar "ProgressBar") or
// "Title2"/"Message2" (without one), the mesh "Mesh" and the mesh
// "BackingPanel" are filled from the notice on screen.
//
// An engine service and a singleton; the milestones post through its
// instance and post nothing while there is none. Time is the task
// manager's logical clock in milliseconds, so a slide takes the same ticks
// in every run; the notices are not logical data.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiPoint.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_OverlayMan = {
    0x5FC72296, 0xFDF8, 0x457D, {0x98, 0xB3, 0x12, 0x83, 0xDD, 0x48, 0x12, 0x49}};

// The mesh of a notice: its resource (empty: no mesh), the animation played
// on it, and two texts carried along.
struct OverlayMesh {
  XString m_Name;
  XString m_Animation;
  XString m_Extra0;
  XString m_Extra1;
};

struct OverlayNotification {
  XString m_Title;    // localisation key
  XString m_Message;  // localisation key
  OverlayMesh m_Mesh;
  float m_Progress = 0.0f;
  float m_ProgressMin = 0.0f;
  float m_ProgressMax = 1.0f;
  // A range wider than 1e-9 shows the progress bar.
  bool m_bHasProgress = false;
};

class OverlayMan : public Service {
  QEB_DECLARE_CLASS_RECORD(OverlayMan, XServiceClass)

 public:
  static constexpr uint32_t kNumQueues = 3;
  // The milestones' queue.
  static constexpr uint32_t kMilestoneQueue = 1;
  static constexpr uint32_t kDefaultAnimationTime = 500;
  static constexpr uint32_t kDefaultVisibleTime = 3000;

  enum State : uint32_t { kState_Hidden = 0, kState_Shown = 1 };

  // Reports "spTheInstance == 0" when one exists; runs Layout.
  OverlayMan();
  // Reports "spTheInstance != NULL" when none does; runs Clear.
  ~OverlayMan() override;

  static OverlayMan* GetInstance() { return spTheInstance; }

  // Queues a notice (queue 0..2) while overlays are enabled; anything else
  // is ignored.
  void AddNotification(uint32_t uQueue, const XString& title, const XString& message, const OverlayMesh& mesh,
                       float fProgress, float fProgressMin, float fProgressMax);

  // Reads the overlay options and makes the panel.
  virtual void Layout();
  // Destroys the panel and every notice.
  virtual void Clear();
  // The panel leaves (at once when bImmediate) and no notice shows until
  // Resume; an interrupted notice shows again after it.
  void Suspend(bool bImmediate);
  void Resume();

  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }

  // The clock the service reads (logical milliseconds); tests set their own.
  using Clock = uint32_t (*)();
  static void SetClock(Clock pfnClock) { spfnClock = pfnClock; }
  static uint32_t LogicalMilliseconds();

  bool IsEnabled() const { return m_bEnabled; }
  bool IsSuspended() const { return m_bSuspended; }
  uint32_t GetState() const { return m_State; }
  uint32_t GetTargetState() const { return m_TargetState; }
  uint32_t GetAnimationTime() const { return m_AnimationTime; }
  uint32_t GetVisibleTime() const { return m_VisibleTime; }
  size_t GetQueueLength(uint32_t uQueue) const { return uQueue < kNumQueues ? m_Queues[uQueue].size() : 0; }
  // The i-th notice waiting in a queue, or null.
  const OverlayNotification* GetQueued(uint32_t uQueue, size_t uIndex) const {
    return uQueue < kNumQueues && uIndex < m_Queues[uQueue].size() ? m_Queues[uQueue][uIndex].get() : nullptr;
  }
  const OverlayNotification* GetCurrent() const { return m_pCurrent.get(); }
  const Gui::BaseItem& GetPanel() const { return m_Panel; }
  Gui::Point GetPanelPosition() const;
  Gui::Point GetHiddenPosition() const { return m_PanelPositions[kState_Hidden]; }
  Gui::Point GetShownPosition() const { return m_PanelPositions[kState_Shown]; }

 private:
  void Show(const OverlayNotification& notice);
  void FillPanel(const OverlayNotification& notice);
  void PlacePanel(const Gui::Point& position);
  void SetPanelVisible(bool bVisible);

  static inline OverlayMan* spTheInstance = nullptr;
  static inline Clock spfnClock = nullptr;

  std::array<std::deque<std::unique_ptr<OverlayNotification>>, kNumQueues> m_Queues;
  Gui::BaseItem m_Panel;
  std::array<Gui::Point, 2> m_PanelPositions{};
  Gui::Point m_PanelVelocity;
  std::array<float, 2> m_Direction{1.0f, -1.0f};
  std::unique_ptr<OverlayNotification> m_pCurrent;
  uint32_t m_Elapsed = 0;
  uint32_t m_PhaseLength = 0;
  uint32_t m_LastTime = 0;
  uint32_t m_AnimationTime = kDefaultAnimationTime;
  uint32_t m_VisibleTime = kDefaultVisibleTime;
  uint32_t m_State = kState_Hidden;
  uint32_t m_TargetState = kState_Hidden;
  bool m_bShowAgain = false;
  bool m_bSuspended = false;
  bool m_bEnabled = true;
};
