/*
 * Shows queued notices one at a time in a panel that slides up over the bottom edge of the screen,
 * rests there and slides away again. AddNotification only queues; LogicalUpdate takes the next
 * notice, fills the panel through Show and moves it by the logical time that has passed. m_State
 * is where the panel last rested and m_TargetState where it is heading, so a slide is under way
 * while the two differ. The constructor runs Layout, which works out both resting places before an
 * update needs them. Suspend and Resume hold this cycle and can bring an interrupted notice back.
 */
#include "game/frontend/OverlayMan.h"

#include <cmath>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/frontend/FeProgressBar.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiText.h"
#include "game/gui/GuiTextItem.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_OverlayManInfo = {
    "OverlayMan", 0, sizeof(OverlayMan), &CLSID_OverlayMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass OverlayMan::c_class(&s_OverlayManInfo, &Service::c_class, &QebCreateTracked<OverlayMan>,
                                  kCategoryService, nullptr);

namespace {

constexpr const char* kPanelId = "DropdownDialog";
const Gui::Hash kTitle1("Title1");
const Gui::Hash kTitle2("Title2");
const Gui::Hash kMessage1("Message1");
const Gui::Hash kMessage2("Message2");
const Gui::Hash kMesh("Mesh");
const Gui::Hash kBackingPanel("BackingPanel");
const Gui::Hash kProgressBar("ProgressBar");

constexpr uint32_t kShownFlags = Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable;
// One logic tick in milliseconds, rounded up: the shortest slide.
constexpr uint32_t kOneTickMs = 17;

bool IgnoreEvents(Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return false; }

// A notice's texts are localisation keys; a key the text library does not
// hold shows as it stands.
Gui::Text Localised(const XString& key) {
  Gui::Text text;
  // The null test has to come before the dereference; either way an empty key gives an empty text
  // and skips the lookup.
  if (key.c_str() == nullptr || *key.c_str() == '\0') return text;
  if (!text.SetFromKey(Gui::Hash(key.c_str()))) text = Gui::Text(key.c_str());
  return text;
}

Gui::BaseItemImpl* Child(const Gui::BaseItem& panel, Gui::Hash name) {
  auto* pGrid = Gui::KindOf<Gui::GridItemImpl>(panel.Get());
  return pGrid != nullptr ? pGrid->FindChild(name) : nullptr;
}

void SetShown(Gui::BaseItemImpl* pItem, bool bShown) {
  if (pItem != nullptr) pItem->SetFlags(bShown ? Gui::kBaseFlag_Visible : 0u, bShown ? 0u : Gui::kBaseFlag_Visible);
}

// Also makes the child visible, because an earlier notice of the other layout may have hidden it.
// A panel without that child is left as it is.
void SetChildText(const Gui::BaseItem& panel, Gui::Hash name, const XString& key) {
  Gui::BaseItemImpl* pItem = Child(panel, name);
  if (pItem == nullptr) return;
  if (auto* pText = Gui::KindOf<Gui::TextItemImpl>(pItem)) pText->SetText(Localised(key));
  SetShown(pItem, true);
}

// A slide of no length would divide by zero: it takes one tick.
uint32_t AtLeastOneTick(uint32_t uMs) { return uMs < kOneTickMs ? kOneTickMs : uMs; }

}  // namespace

// A clock set in spfnClock takes precedence over the task manager's logical time. Rounding matters
// because the time is in float seconds: 0.7f is slightly below 0.7, so truncating would give 699
// ms where rounding gives 700.
uint32_t OverlayMan::LogicalMilliseconds() {
  if (spfnClock != nullptr) return spfnClock();
  const TaskManager* pTasks = TaskManager::GetInstance();
  if (pTasks == nullptr) return 0;
  return static_cast<uint32_t>(std::lround(static_cast<double>(pTasks->GetLogicalTime()) * 1000.0));
}

OverlayMan::OverlayMan() {
  if (spTheInstance != nullptr) QebAssertFailed("OverlayMan", __LINE__, "spTheInstance == 0");
  // A second instance is reported and does not replace the first; the destructor likewise clears
  // the pointer only when it is its own.
  if (spTheInstance == nullptr) spTheInstance = this;
  Layout();
}

OverlayMan::~OverlayMan() {
  if (spTheInstance == nullptr) QebAssertFailed("OverlayMan", __LINE__, "spTheInstance != NULL");
  Clear();
  if (spTheInstance == this) spTheInstance = nullptr;
}

void OverlayMan::AddNotification(uint32_t uQueue, const XString& title, const XString& message,
                                 const OverlayMesh& mesh, float fProgress, float fProgressMin, float fProgressMax) {
  // With overlays disabled, or for a queue number out of range, the notice is dropped without a
  // report.
  if (!m_bEnabled || uQueue >= kNumQueues) return;
  auto pNotice = std::make_unique<OverlayNotification>();
  pNotice->m_Title = title;
  pNotice->m_Message = message;
  pNotice->m_Mesh = mesh;
  pNotice->m_Progress = fProgress;
  pNotice->m_ProgressMin = fProgressMin;
  pNotice->m_ProgressMax = fProgressMax;
  // The range alone decides whether the notice has a bar: 0 to 10 gives one, while 0 to 0 or a
  // reversed range gives a text-only notice, whatever fProgress is.
  pNotice->m_bHasProgress = static_cast<double>(fProgressMax) - static_cast<double>(fProgressMin) > 1e-9;
  m_Queues[uQueue].push_back(std::move(pNotice));
}

void OverlayMan::Layout() {
  bool bEnabled = m_bEnabled;
  // An option that cannot be read leaves the member's current value in force. When overlays are
  // disabled the function returns before making a panel, and LogicalUpdate then only keeps its
  // clock.
  if (SUCCEEDED(GameOptions::GetBool("OverlaysEnabled", bEnabled))) m_bEnabled = bEnabled;
  if (!m_bEnabled) return;
  uint32_t uMs = 0;
  if (SUCCEEDED(GameOptions::GetUint("OverlayAnimationTime", uMs))) m_AnimationTime = uMs;
  if (SUCCEEDED(GameOptions::GetUint("OverlayVisibleTime", uMs))) m_VisibleTime = uMs;
  m_AnimationTime = AtLeastOneTick(m_AnimationTime);

  Gui::GridItem root = Gui::GetOverlaysRoot();
  if (root.IsValid()) m_Panel = root.CreateChild(Gui::Hash(kPanelId), &IgnoreEvents, this);
  m_LastTime = LogicalMilliseconds();

  float fTop = 0.0f, fBottom = 0.0f;
  bool bAny = false;
  if (auto* pGrid = Gui::KindOf<Gui::GridItemImpl>(m_Panel.Get())) {
    for (int32_t i = 0; i < pGrid->GetCount(); ++i) {
      Gui::BaseItemImpl* pChild = pGrid->GetChild(i);
      if (pChild == nullptr) continue;
      const Gui::Point position = pGrid->GetChildPosition(i);
      const Gui::Point size = pChild->GetSize();
      const Gui::Point half(size.x * 0.5f, size.y * 0.5f);
      // Child positions are centres, so each child reaches half its height up and down. Children
      // at y 0 with height 100 and at y 40 with height 60 give a top of 70, a bottom of -50 and a
      // panel height of 120.
      fTop = bAny ? std::fmax(fTop, position.y + half.y) : position.y + half.y;
      fBottom = bAny ? std::fmin(fBottom, position.y - half.y) : position.y - half.y;
      bAny = true;
      pChild->SetFlags(Gui::kBaseFlag_Visible, Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
    }
  }
  const float fHeight = bAny ? fTop - fBottom : 0.0f;

  // The GUI's size: the screen over its screen-to-GUI ratio, per axis.
  const Gui::Point screen = Gui::GetScreenSize();
  const Gui::Point gui = Gui::GetGuiSize();
  const float fRatioY = gui.y > 0.0f && screen.y > 0.0f ? screen.y / gui.y : 1.0f;
  const float fGuiY = screen.y > 0.0f ? screen.y / fRatioY : gui.y;
  // GUI units grow upwards: the panel rests just above the bottom edge and
  // hides just below it.
  m_PanelPositions[kState_Hidden] = Gui::Point(0.0f, -(fHeight * 0.5f + fGuiY * 0.51f));
  m_PanelPositions[kState_Shown] = Gui::Point(0.0f, -(fGuiY * 0.48f - fHeight * 0.5f));
  // Indexed by the state being left: the velocity points from hidden to shown, so leaving the
  // hidden state follows it and leaving the shown state reverses it.
  m_Direction = {1.0f, -1.0f};
  const float fTime = static_cast<float>(m_AnimationTime);
  // GUI units per millisecond. AtLeastOneTick has already raised m_AnimationTime to 17 or more, so
  // the divisor is not zero.
  m_PanelVelocity = Gui::Point((m_PanelPositions[1].x - m_PanelPositions[0].x) / fTime,
                               (m_PanelPositions[1].y - m_PanelPositions[0].y) / fTime);

  if (m_Panel.IsValid()) m_Panel.SetFlags(0, kShownFlags);
  PlacePanel(m_PanelPositions[m_State]);
}

void OverlayMan::Clear() {
  // Kill needs the handle that Release gives up, so it comes first.
  if (m_Panel.IsValid()) m_Panel.Kill();
  m_Panel.Release();
  for (auto& queue : m_Queues) queue.clear();
  m_pCurrent.reset();
}

Gui::Point OverlayMan::GetPanelPosition() const {
  auto* pRoot = Gui::GetOverlaysRoot().Get();
  if (pRoot == nullptr || !m_Panel.IsValid()) return Gui::Point();
  return pRoot->GetChildPosition(pRoot->FindChildIndex(m_Panel.Get()));
}

void OverlayMan::PlacePanel(const Gui::Point& position) {
  auto* pRoot = Gui::GetOverlaysRoot().Get();
  if (pRoot == nullptr || !m_Panel.IsValid()) return;
  // The overlays root holds the position, not the panel, so the panel's index among the root's
  // children is looked up at each call.
  pRoot->SetChildPosition(pRoot->FindChildIndex(m_Panel.Get()), position);
}

void OverlayMan::SetPanelVisible(bool bVisible) {
  if (m_Panel.IsValid()) m_Panel.SetFlags(bVisible ? Gui::kBaseFlag_Visible : 0u, bVisible ? 0u : Gui::kBaseFlag_Visible);
}

// One panel serves all notices, so each branch also hides the items of the other layout: Title1,
// Message1 and the bar for progress, Title2 and Message2 for plain text. Otherwise parts of the
// previous notice would stay on show.
void OverlayMan::FillPanel(const OverlayNotification& notice) {
  if (auto* pMesh = Gui::KindOf<Gui::MeshItemImpl>(Child(m_Panel, kMesh))) {
    const bool bMesh = notice.m_Mesh.m_Name.c_str() != nullptr && *notice.m_Mesh.m_Name.c_str() != '\0';
    if (bMesh) {
      pMesh->SetMeshName(Gui::Text(notice.m_Mesh.m_Name.c_str()));
      pMesh->PlayAnimation(Gui::Text(notice.m_Mesh.m_Animation.c_str()), true, 1.0f);
    }
    SetShown(pMesh, bMesh);
  }
  auto* pBar = Gui::KindOf<FeProgressBarImpl>(Child(m_Panel, kProgressBar));
  if (notice.m_bHasProgress) {
    SetChildText(m_Panel, kTitle1, notice.m_Title);
    SetChildText(m_Panel, kMessage1, notice.m_Message);
    if (pBar != nullptr) {
      pBar->SetRange(notice.m_ProgressMin, notice.m_ProgressMax);
      pBar->SetValue(notice.m_Progress, true);
    }
    SetShown(pBar, true);
    SetShown(Child(m_Panel, kTitle2), false);
    SetShown(Child(m_Panel, kMessage2), false);
  } else {
    SetChildText(m_Panel, kTitle2, notice.m_Title);
    SetChildText(m_Panel, kMessage2, notice.m_Message);
    SetShown(Child(m_Panel, kTitle1), false);
    SetShown(Child(m_Panel, kMessage1), false);
    SetShown(pBar, false);
  }
}

// Starts the slide-in only; m_State stays hidden until LogicalUpdate sees the slide end. Used for
// a new notice and for one that returns after a suspension, which therefore gets its full visible
// time again.
void OverlayMan::Show(const OverlayNotification& notice) {
  m_TargetState = kState_Shown;
  m_Elapsed = 0;
  m_PhaseLength = m_AnimationTime;
  FillPanel(notice);
  SetPanelVisible(true);
  if (notice.m_bHasProgress)
    GameApp::Log(20, "GameApp", "OverlayMan: the notice \"%s\" slides in at %g of %g..%g", notice.m_Title.c_str(),
                 static_cast<double>(notice.m_Progress), static_cast<double>(notice.m_ProgressMin),
                 static_cast<double>(notice.m_ProgressMax));
  else
    GameApp::Log(20, "GameApp", "OverlayMan: the notice \"%s\" slides in", notice.m_Title.c_str());
}

float OverlayMan::LogicalUpdate(float /*fTime*/) {
  const uint32_t uNow = LogicalMilliseconds();
  // The unsigned difference stays right even when the millisecond count wraps round.
  const uint32_t uDt = uNow - m_LastTime;
  if (m_bEnabled && m_Panel.IsValid()) {
    // Tested before m_bSuspended so that a slide-out started by Suspend can still finish.
    if (m_State != m_TargetState) {
      Gui::Point position = GetPanelPosition();
      const float fStep = static_cast<float>(uDt) * m_Direction[m_State];
      position = Gui::Point(position.x + m_PanelVelocity.x * fStep, position.y + m_PanelVelocity.y * fStep);
      m_Elapsed += uDt;
      // The end is snapped to the exact resting place, so an overshoot is not placed. With a 500
      // ms slide and 20 ms ticks, the 25th tick reaches 500 and the 26th, at 520, ends the slide.
      if (m_Elapsed > m_PhaseLength) {
        m_State = m_TargetState;
        position = m_PanelPositions[m_State];
        m_Elapsed = 0;
        m_PhaseLength = m_VisibleTime;
        if (m_State == kState_Hidden) {
          SetPanelVisible(false);
        } else if (auto* pBacking = Gui::KindOf<Gui::MeshItemImpl>(Child(m_Panel, kBackingPanel))) {
          pBacking->PlayAnimation(Gui::Text("Go"), false, 1.0f);
        }
      }
      PlacePanel(position);
    } else if (m_bSuspended) {
      // Held: nothing comes or goes until Resume.
    } else if (m_State == kState_Shown) {
      m_Elapsed += uDt;
      if (m_Elapsed > m_PhaseLength) {
        m_TargetState = kState_Hidden;
        m_Elapsed = 0;
        m_PhaseLength = m_AnimationTime;
      }
    } else if (m_bShowAgain) {
      m_bShowAgain = false;
      if (m_pCurrent) Show(*m_pCurrent);
    } else {
      std::unique_ptr<OverlayNotification> pNext;
      // The highest queue number goes first, and within a queue the oldest notice. A late arrival
      // in a higher queue does not interrupt the notice on show. The decrement inside the test
      // lets the unsigned counter reach queue 0 and stop.
      for (uint32_t q = kNumQueues; q-- > 0;) {
        if (m_Queues[q].empty()) continue;
        pNext = std::move(m_Queues[q].front());
        m_Queues[q].pop_front();
        break;
      }
      // With all queues empty this becomes null and frees the last notice.
      m_pCurrent = std::move(pNext);
      if (m_pCurrent) Show(*m_pCurrent);
    }
  }
  // Updated even while disabled, suspended or idle, so that the next slide does not begin with one
  // large jump.
  m_LastTime = uNow;
  return kLogicUpdateDelay;
}

void OverlayMan::Suspend(bool bImmediate) {
  if (!m_bEnabled || m_bSuspended) return;
  // A notice at rest on screen slides out over the normal animation time, unless bImmediate asks
  // for it to vanish at once. Either way it is marked to return.
  if (m_State == kState_Shown && m_TargetState == kState_Shown) {
    m_PhaseLength = m_AnimationTime;
    m_bShowAgain = true;
  } else if (m_State == kState_Hidden && m_TargetState == kState_Shown) {
    // The slide-in ends: the panel goes back below the edge, and Resume
    // brings the notice in again from there.
    m_bShowAgain = true;
    bImmediate = true;
  }
  m_Elapsed = 0;
  m_TargetState = kState_Hidden;
  m_bSuspended = true;
  // State and target are now both hidden, so no slide runs; m_PhaseLength is set again by the next
  // Show.
  if (m_bShowAgain && bImmediate) {
    m_State = kState_Hidden;
    m_PhaseLength = 0;
    SetPanelVisible(false);
    PlacePanel(m_PanelPositions[kState_Hidden]);
  }
}

void OverlayMan::Resume() {
  // Only lifts the hold. The next update that finds the panel at rest and hidden shows the marked
  // notice again, or takes one from the queues.
  if (m_bEnabled && m_bSuspended) m_bSuspended = false;
}
