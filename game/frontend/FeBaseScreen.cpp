/*
 * Draws a screen's children in strips turned in 3-D, plays its popup, dims it under a dialog and
 * turns Cancel into Back. The constructor reads the strips; their transforms are rebuilt when a
 * strip's position or the popup's locator changes, and Submit draws through them. StartPopup
 * raises a request bit, and graphical pumps reaching HandleEvent then run BeginPopup, AdvancePopup
 * until it reports the end, and EndPopup. The cover setters store levels and raise a flag; Submit
 * steps the level, has Prepare build the quad and draws it last. The child-to-strip table is
 * cached and must follow the form item's child order.
 */
#include "game/frontend/FeBaseScreen.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "game/app/GameOptions.h"
#include "game/frontend/FeBackground.h"
#include "game/frontend/FeBaseButton.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeSounds.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiScreen.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"

namespace {

// Children a front-end screen never shows, and those the demo build hides.
const char* const kAlwaysHidden[] = {
    "ArrowUp.TextDescriptive", "ArrowDown.TextDescriptive", "BackingPanel", "BoxXBOXRS", "BoxXBOXLT", "BoxXBOXRT",
    "RB", "LB", "ButtonRB", "ButtonLB", "ArrowLeft.TextDescriptive", "ArrowRight.TextDescriptive",
};
const char* const kDemoHidden[] = {"CommunityButton", "LeaderboardsButton", "RewardsButton"};

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

GuiScreenMode Translation(float x, float y, float z) {
  GuiScreenMode mode;
  mode.t[0] = x;
  mode.t[1] = y;
  mode.t[2] = z;
  return mode;
}

// Reads a 32-bit value only while the block holds one.
bool ReadWord(Gui::Data* pReader, uint32_t& uOut) {
  // With fewer than four bytes left nothing is consumed and uOut keeps its value, so callers give
  // it a default first. A short block thus leaves the remaining fields at their defaults.
  if (pReader->GetSize() < 4) return false;
  uOut = pReader->ReadU32();
  return true;
}

bool ReadFloatWord(Gui::Data* pReader, float& fOut) {
  if (pReader->GetSize() < 4) return false;
  fOut = pReader->ReadFloat();
  return true;
}

}  // namespace

// The reads must stay in the order of the description, since each one moves the reader on. With a
// null reader there are no strips, and the whole table work is left to the first use.
FeBaseScreen::FeBaseScreen(Gui::Data* pReader) : Gui::FormItemImpl(pReader) {
  if (pReader != nullptr) {
    m_DescriptionFlag = pReader->GetSize() >= 1 ? pReader->ReadU8() : 0;
    uint32_t uLength = 0;
    if (ReadWord(pReader, uLength)) {
      // A length the block cannot hold reads nothing more.
      if (uLength > pReader->GetSize()) uLength = pReader->GetSize();
      // The name is hashed by its length, so it needs no terminator. Length 0 gives the hash of an
      // empty name, which the focus step further down tests with IsEmpty.
      std::string name(uLength, '\0');
      if (uLength > 0) pReader->Read(name.data(), uLength);
      m_DefaultFocus = Gui::Hash(name.data(), uLength);
    }
    uint32_t uIgnored = 0;
    for (int32_t i = 0; i < 5; ++i) ReadWord(pReader, uIgnored);
    uint32_t uMaxFragments = 0;
    ReadWord(pReader, uMaxFragments);
    ReadWord(pReader, m_uNumFragments);
    QEB_ASSERT(uMaxFragments <= kMaxFragments);
    // The count is cut to the capacity and then to the two slots of the arrays: capacity 5 with
    // count 4 ends as 2. Without the cuts the loops below would write past m_afEdges and
    // m_afPositions.
    if (m_uNumFragments > uMaxFragments) {
      QEB_ASSERT(m_uNumFragments <= uMaxFragments);
      m_uNumFragments = uMaxFragments;
    }
    if (m_uNumFragments > kMaxFragments) m_uNumFragments = kMaxFragments;
    QEB_ASSERT(m_uNumFragments != 0);
    // There is one more edge than strips, so i runs up to the count itself, at most 2, the last
    // slot of m_afEdges. Capacity 2 with count 1 reads two edges, skips one value, reads four
    // floats for the strip and skips four.
    for (uint32_t i = 0; i <= m_uNumFragments; ++i) ReadFloatWord(pReader, m_afEdges[i]);
    // Every skipped value needs its word in the block: a capacity that
    // the block cannot hold stops at its end.
    for (uint32_t i = m_uNumFragments; i < uMaxFragments && ReadWord(pReader, uIgnored); ++i) {
    }
    for (uint32_t f = 0; f < m_uNumFragments; ++f) {
      for (float& fValue : m_afPositions[f]) ReadFloatWord(pReader, fValue);
      ReadFloatWord(pReader, m_afAngles[f]);
      // Cosine and sine are kept beside the angle and used by BuildFragmentTransform. Code that
      // changes an angle later must refresh both, or the strip's offset and its turn disagree.
      m_afCos[f] = std::cos(m_afAngles[f] * kDegreesToRadians);
      m_afSin[f] = std::sin(m_afAngles[f] * kDegreesToRadians);
    }
    for (uint32_t i = m_uNumFragments; i < uMaxFragments; ++i)
      for (int32_t k = 0; k < 4 && ReadWord(pReader, uIgnored); ++k) {
      }
    // The placements are not looked at yet: the table gets one -1 per child and is marked dirty,
    // so the first Submit or GetChildFragments works out the real strips.
    m_ChildFragments.assign(static_cast<size_t>(GetCount()), -1);
    m_bFragmentsDirty = true;
    // A name that matches no child gives a negative index and leaves the focus as it was. A match
    // is focused for all GUI users, not just the one who opened the screen.
    const int32_t iFocus = FindChildIndex(m_DefaultFocus);
    if (!m_DefaultFocus.IsEmpty() && iFocus >= 0)
      for (int32_t u = 0; u < Gui::kMaxUsers; ++u) SetFocus(u, iFocus);
    BuildFragmentTransforms();
  }
  m_bBackAllowed = true;
  HideCommonControls();
  if (Gui::BaseItemImpl* pBack = FindChild(g_BackKey)) pBack->SetFlags(Gui::kBaseFlag_Enabled, 0);
}

FeBaseScreen::~FeBaseScreen() = default;

Gui::BaseItemImpl* FeBaseScreen::Factory(Gui::Data* pReader) { return new (std::nothrow) FeBaseScreen(pReader); }

// SetFlags takes the bits to set first and the bits to clear second. A name the screen has no
// child for is skipped, so callers need not know which children exist.
void FeBaseScreen::SetChildVisible(Gui::Hash Name, bool bVisible) {
  if (Gui::BaseItemImpl* pChild = FindChild(Name))
    pChild->SetFlags(bVisible ? Gui::kBaseFlag_Visible : 0u, bVisible ? 0u : Gui::kBaseFlag_Visible);
}

void FeBaseScreen::HideCommonControls() {
  bool bDemo = false;
  GameOptions::GetBool("?DemoRezzed", bDemo);
  if (bDemo) {
    for (const char* pszName : kDemoHidden) SetChildVisible(Gui::Hash(pszName), false);
    // The tab keeps its visible bit and loses only the focusable one, unlike the demo's hidden
    // buttons above.
    if (Gui::BaseItemImpl* pTwitch = FindChild(Gui::Hash("TwitchTab")))
      pTwitch->SetFlags(0, Gui::kBaseFlag_Focusable);
  }
  for (const char* pszName : kAlwaysHidden)
    if (Gui::BaseItemImpl* pChild = FindChild(pszName)) pChild->SetFlags(0, Gui::kBaseFlag_Visible);
}

// A larger capacity goes with new children, whose strips are unknown, so the table is worked out
// again at its next use.
void FeBaseScreen::Grow(int32_t iNewCapacity) {
  Gui::FormItemImpl::Grow(iNewCapacity);
  m_bFragmentsDirty = true;
}

void FeBaseScreen::MoveChildToEnd(int32_t iIndex) {
  Gui::FormItemImpl::MoveChildToEnd(iIndex);
  // The form item has already moved the child; the table entry has to make the same move, or
  // children would be drawn in each other's strips. Moving index 0 of {0, 1, -1} gives {1, -1, 0}.
  // An index beyond the table is left alone, as GetChildFragments recomputes a table of the wrong
  // size.
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_ChildFragments.size()) return;
  const int32_t iFragment = m_ChildFragments[static_cast<size_t>(iIndex)];
  m_ChildFragments.erase(m_ChildFragments.begin() + iIndex);
  m_ChildFragments.push_back(iFragment);
}

// The mirror of MoveChildToEnd: moving index 2 of {0, 1, -1} gives {-1, 0, 1}. No recompute is
// needed, because a change of order does not change a child's x.
void FeBaseScreen::MoveChildToStart(int32_t iIndex) {
  Gui::FormItemImpl::MoveChildToStart(iIndex);
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_ChildFragments.size()) return;
  const int32_t iFragment = m_ChildFragments[static_cast<size_t>(iIndex)];
  m_ChildFragments.erase(m_ChildFragments.begin() + iIndex);
  m_ChildFragments.insert(m_ChildFragments.begin(), iFragment);
}

const std::vector<int32_t>& FeBaseScreen::GetChildFragments() {
  // The size test catches children added or removed without the dirty flag being raised. The
  // returned reference is to the member itself, so its contents change with the next recompute or
  // child move.
  if (m_bFragmentsDirty || m_ChildFragments.size() != static_cast<size_t>(GetCount())) ComputeChildFragments();
  return m_ChildFragments;
}

void FeBaseScreen::ComputeChildFragments() {
  // Children passed over by the loop keep this -1: all of them when there are no strips, and
  // buttons that say they lie outside.
  m_ChildFragments.assign(static_cast<size_t>(GetCount()), -1);
  const float fHalfWidth = m_Size.x * 0.5f;
  for (int32_t i = 0; i < GetCount(); ++i) {
    auto* pButton = Gui::KindOf<FeButtonItemImpl>(m_ppChildren[i]);
    if (m_uNumFragments == 0 || (pButton != nullptr && pButton->IsOutsideFragments())) continue;
    // Placements count x from the screen's centre and edges from its left side, hence the half
    // width. With width 800 and edges 0, 400, 800, x = 0 lies in strip 0, as a right edge belongs
    // to its strip, and x = 1 in strip 1. An x beyond the last edge falls to the last strip.
    const float fX = m_pPlacements[i].tx;
    int32_t iFragment = static_cast<int32_t>(m_uNumFragments) - 1;
    for (uint32_t f = 0; f < m_uNumFragments; ++f) {
      if (!(m_afEdges[f + 1] - fHalfWidth < fX)) {
        iFragment = static_cast<int32_t>(f);
        break;
      }
    }
    m_ChildFragments[static_cast<size_t>(i)] = iFragment;
  }
  m_bFragmentsDirty = false;
}

// Reads right to left: P brings the strip's middle to the origin, R turns it about the vertical
// axis, and T puts it in place. T adds the half width along the turned strip, so the stored
// position is that of its left edge. Width 800, edges 0 and 400, angle 0 and position 0 give T.x =
// 200 - 400 = -200 and P.x = 400 - 200 = 200, which cancel: the strip stays where it was laid out.
void FeBaseScreen::BuildFragmentTransform(uint32_t f) {
  if (f >= kMaxFragments) return;
  const float W = m_Size.x, H = m_Size.y;
  const float e0 = m_afEdges[f], e1 = m_afEdges[f + 1];
  const float h = (e1 - e0) * 0.5f;
  const float a = m_afAngles[f] * kDegreesToRadians;
  const float* p = m_afPositions[f];
  const GuiScreenMode T = Translation(p[0] + m_afCos[f] * h - W * 0.5f, p[1] - H * 0.5f, p[2] - m_afSin[f] * h);
  GuiScreenMode R;
  R.SetRotation(0.0f, a, 0.0f);
  const GuiScreenMode P = Translation(W * 0.5f - (e0 + e1) * 0.5f, H * 0.5f, 0.0f);
  // The GUI mode current at this moment is baked into the result, so a later change of mode shows
  // only after a rebuild. Without a running GUI screen or any mode the identity stands in.
  const GuiScreenMode view = Gui::ScreenInited() ? Gui::GetModeCount() > 0 ? Gui::GetMode().transform
                                                                          : GuiScreenMode::Identity()
                                                 : GuiScreenMode::Identity();
  GuiScreenMode matrix = view * T * R * P;
  // Multiplied on the right, the popup's locator acts on the children first, before the strip is
  // folded, so all strips follow it as one sheet.
  if (m_bLocatorActive) matrix = matrix * m_Locator;
  m_Fragments[f] = matrix;
}

void FeBaseScreen::BuildFragmentTransforms() {
  for (uint32_t f = 0; f < m_uNumFragments; ++f) BuildFragmentTransform(f);
}

// Rebuilds this strip alone, as no other transform depends on its position. An index at or past
// the strip count changes nothing.
void FeBaseScreen::SetFragmentPosition(uint32_t uIndex, float fX, float fY, float fZ) {
  if (uIndex >= m_uNumFragments) return;
  m_afPositions[uIndex][0] = fX;
  m_afPositions[uIndex][1] = fY;
  m_afPositions[uIndex][2] = fZ;
  BuildFragmentTransform(uIndex);
}

void FeBaseScreen::GetFragmentPosition(uint32_t uIndex, float (&afOut)[3]) const {
  for (int32_t k = 0; k < 3; ++k) afOut[k] = uIndex < m_uNumFragments ? m_afPositions[uIndex][k] : 0.0f;
}

// Only records the wish; the work starts at the pump requested here. A call during a running popup
// is allowed: HandleEvent looks at the request bit first, and BeginPopup stops the old animation.
void FeBaseScreen::StartPopup(bool bOut) {
  SetFlags(kFlag_PopupRequested, 0);
  m_bPopupOut = bOut;
  RequestGraphicalPump();
}

// Keeps the current level, so Submit fades towards the target, while SetCover sets both and jumps.
// The flag lets the next Submit build the quad and write its tint even when the level no longer
// moves.
void FeBaseScreen::SetCoverTarget(float fLevel) {
  SetFlags(kFlag_CoverActive, 0);
  m_CoverTarget = fLevel;
}

void FeBaseScreen::SetCover(float fLevel) {
  SetFlags(kFlag_CoverActive, 0);
  m_CoverLevel = fLevel;
  m_CoverTarget = fLevel;
}

bool FeBaseScreen::IsCoverDone() const { return std::fabs(m_CoverTarget - m_CoverLevel) < kCoverEpsilon; }

void FeBaseScreen::BeginPopup() {
  // The request bit is exchanged for the playing bit in one call, so IsPopupDone stays false
  // between the two states.
  SetFlags(kFlag_PopupPlaying, kFlag_PopupRequested);
  if (m_AnimId != -1) {
    QEB_ASSERT(m_AnimId == (~0));
    QEB_ASSERT(m_AnimMesh);
    if (m_AnimMesh) m_AnimMesh->StopAnimation(m_AnimId);
    m_AnimId = -1;
  }
  if (!m_AnimMesh) {
    Rm::CreateInstance<XMeshInstance>("PopupLocator", m_AnimMesh, kPopupPass, false);
    // Out of the graphical update pass, whose step is the frame's time:
    // the popup moves on by the UI's ticks, so a dialog takes as long to
    // come and go however fast frames are drawn.
    if (m_AnimMesh) m_AnimMesh->SetUpdatable(false);
  }
  // Without the locator mesh the popup has nothing to wait for: it ends at
  // once (an "Out" hides the screen), so nobody waits on it for ever.
  if (!m_AnimMesh) {
    EndPopup();
    return;
  }
  int32_t iId = -1;
  // A failed schedule leaves -1, which ends the popup just below in the same way as a missing
  // mesh.
  if (m_AnimMesh->ScheduleAnimation(m_bPopupOut ? "Out" : "In", &iId, 1.0f, 0.0f, 0.0f, false, false) < 0)
    iId = -1;
  m_AnimId = iId;
  if (m_AnimId == -1) {
    EndPopup();
    return;
  }
  // Time is counted from this tick on, so the first AdvancePopup does not include time that passed
  // before the animation was scheduled.
  m_uPopupTick = FeBackground::UiTicks();
  m_AnimMesh->Update(0.0f);
  RequestGraphicalPump();
}

bool FeBaseScreen::AdvancePopup() {
  if (m_AnimId == -1) return !AreAnyFlags(kFlag_PopupPlaying);
  if (!m_AnimMesh) return true;
  const uint32_t uTick = FeBackground::UiTicks();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 2 it is 4
  // ticks. Several pumps within one tick give a step of 0 and move nothing.
  const float fStep = static_cast<float>(uTick - m_uPopupTick) * FeBackground::kUiTickSeconds;
  m_uPopupTick = uTick;
  if (fStep > 0.0f) m_AnimMesh->Update(fStep);
  if (m_AnimMesh->IsAnimationPlaying(m_AnimId) && !m_AnimMesh->IsAnimationFinished(m_AnimId)) {
    // The locator's place in the mesh; a mesh without it (or out of its
    // scene) gives the instance's own place.
    XMatrix43f locator;
    if (m_AnimMesh->GetNodeWorldMatrix(kPopupLocator, locator) >= 0) {
      GuiScreenMode mode;
      const float afRows[3][3] = {{locator.m11, locator.m12, locator.m13},
                                  {locator.m21, locator.m22, locator.m23},
                                  {locator.m31, locator.m32, locator.m33}};
      // The matrix's rows turn a row vector: the mode's columns.
      for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) mode.m[r * 3 + c] = afRows[c][r];
      mode.t[0] = locator.m41;
      mode.t[1] = locator.m42;
      mode.t[2] = locator.m43;
      m_Locator = mode;
    } else {
      const XVector3f& v = m_AnimMesh->GetPosition();
      m_Locator = Translation(v.x, v.y, v.z);
    }
    // The flag has to be up before the rebuild, which reads it to decide whether the locator takes
    // part.
    m_bLocatorActive = true;
    BuildFragmentTransforms();
    return false;
  }
  return true;
}

// The locator is switched off before the rebuild, so the strips return to their resting place
// whatever the last frame showed. After "Out" the visible bit goes too, and the next Submit then
// releases the screen's resources.
void FeBaseScreen::EndPopup() {
  SetFlags(0, kFlag_PopupPlaying | kFlag_PopupRequested);
  if (m_bPopupOut) SetFlags(0, Gui::kBaseFlag_Visible);
  m_AnimId = -1;
  m_bLocatorActive = false;
  BuildFragmentTransforms();
}

bool FeBaseScreen::HandleEvent(Gui::BaseEventImpl* pEvent) {
  const int32_t iType = pEvent->GetType();
  if (iType == Gui::kEvent_GraphicalPump) {
    // The request is tested before the playing bit, so a new popup takes over from a running one.
    // An unfinished step asks for another pump, which keeps the animation going.
    if (AreAnyFlags(kFlag_PopupRequested)) BeginPopup();
    else if (AreAnyFlags(kFlag_PopupPlaying)) {
      if (AdvancePopup())
        EndPopup();
      else
        RequestGraphicalPump();
    }
  } else if (iType == 2) {
    for (int32_t i = 0; i < GetCount(); ++i)
      if (auto* pButton = Gui::KindOf<FeBaseButtonImpl>(m_ppChildren[i])) pButton->Kill();
  } else if (iType == Gui::kEvent_PointerEnter) {
    // Outside pointer mode the event is swallowed here, so a resting pointer cannot disturb the
    // focus set by navigation. The mode changes further down come before the form item sees the
    // event.
    if (!FeBaseButtonImpl::IsPointerMode()) return true;
  } else if (iType == Gui::kEvent_HoverBegin || iType == Gui::kEvent_HoverEnd) {
    auto* pItemEvent = Gui::KindOf<Gui::ItemEventImpl>(pEvent);
    if (pItemEvent != nullptr && pItemEvent->GetItem() != nullptr && pItemEvent->GetItem()->GetName() == g_BackKey)
      m_bPointerOverBack = iType == Gui::kEvent_HoverBegin;
  } else if (iType == Gui::kEvent_HoverMove) {
    FeBaseButtonImpl::SetPointerMode(true);
  } else if (iType >= Gui::kEvent_NavigateUp && iType <= Gui::kEvent_NavigateRight) {
    FeBaseButtonImpl::SetPointerMode(false);
  }
  // The form item goes first: a click that it handles never becomes Back.
  if (Gui::FormItemImpl::HandleEvent(pEvent)) return true;
  if (iType != Gui::kEvent_InputClickPositive) return false;
  auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
  if (pInput == nullptr) return false;
  const int32_t iChannel = pInput->GetChannel();
  const bool bCancel = iChannel == Gui::GetCancelChannel();
  const bool bPointerBack =
      iChannel == Gui::GetSelectChannel() && FeBaseButtonImpl::IsPointerMode() && m_bPointerOverBack;
  if (!bCancel && !bPointerBack) return false;
  FeSounds::PlayBackSound();
  // The Back event goes through this same virtual method, so a derived screen sees it like any
  // other event. It is not a click, so the call does not repeat itself, and it lives on the stack
  // for the length of the call only.
  Gui::UserEventImpl back(Gui::kEvent_Back, this, pInput->GetUser());
  return HandleEvent(&back);
}

void FeBaseScreen::Prepare() {
  Gui::FormItemImpl::Prepare();
  // The quad is built at most once at a time, and not before the level has risen above zero. A
  // failed creation is remembered for the life of the screen, so it is not tried again each frame.
  if (!AreAnyFlags(kFlag_CoverActive) || m_CoverMesh || m_bCoverFailed || !(m_CoverLevel > kCoverEpsilon)) return;
  // In the fragments' pass, where the screens' children are drawn: the
  // cover lies over this screen's and under those of the dialogs drawn
  // after it.
  const bool bPushed = Gui::ScreenInited() && Gui::PushMode(Gui::ScreenMode{kFragmentPass, Gui::GetMode().transform});
  XResourceInstance* pCreated = Gui::CreateModeInstance("FEPanelCoverup", kRDT_Mesh, false);
  if (bPushed) Gui::PopMode();
  if (pCreated == nullptr) {
    m_bCoverFailed = true;
    return;
  }
  m_CoverMesh = static_cast<XMeshInstance*>(pCreated);
  // The creation reference is given back after m_CoverMesh has taken the instance; the other way
  // round the mesh could be gone before it was stored.
  pCreated->Release();
  m_CoverMesh->SetVisible(true);
  // The level tints this quad's material alone: a cover of its own under
  // each covered screen.
  m_CoverTint.Attach(m_CoverMesh->GetRootNode(), kCoverMaterial, nullptr);
}

int32_t FeBaseScreen::SubmitChildren(int32_t iOrder, const Gui::Placement& placement, int32_t iFragment,
                                     bool bCursor) {
  const std::vector<int32_t>& fragments = GetChildFragments();
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (fragments[static_cast<size_t>(i)] != iFragment) continue;
    const int32_t iNext = m_ppChildren[i]->Submit(bCursor ? iOrder : 0, placement * m_pPlacements[i]);
    if (bCursor) iOrder = iNext;
  }
  return iOrder;
}

int32_t FeBaseScreen::Submit(int32_t iOrder, const Gui::Placement& placement) {
  // A hidden screen takes no place in the order, and its cover level stands still until it is
  // shown again.
  if (!AreAnyFlags(Gui::kBaseFlag_Visible)) {
    ReleaseResources();
    return iOrder;
  }
  if (m_bFragmentsDirty) ComputeChildFragments();
  // The step comes before Prepare, so a fade from 0 already has a level above zero when the quad
  // is to be built. fmin and fmax stop at the target: from 0 to 0.12 the levels are 0.05, 0.10 and
  // 0.12.
  if (m_CoverLevel < m_CoverTarget)
    m_CoverLevel = std::fmin(m_CoverLevel + kCoverStep, m_CoverTarget);
  else if (m_CoverLevel > m_CoverTarget)
    m_CoverLevel = std::fmax(m_CoverLevel - kCoverStep, m_CoverTarget);
  if (!IsCoverDone()) SetFlags(kFlag_CoverActive, 0);
  // The last step lands on the target itself: no rounding residue.
  if (IsCoverDone()) m_CoverLevel = m_CoverTarget;
  Prepare();
  // Both values must be zero: a fade-in has its target above zero, so "Back" is hidden from its
  // first Submit, and a fade-out keeps the quad until the level arrives. With Back not allowed the
  // child is left as it is.
  const bool bNoCover = m_CoverLevel < kCoverEpsilon && m_CoverTarget < kCoverEpsilon;
  if (bNoCover) {
    m_CoverTint.Release();
    m_CoverMesh = nullptr;
    if (m_bBackAllowed) SetChildVisible(g_BackKey, true);
  } else {
    SetChildVisible(g_BackKey, false);
  }
  // The "IngameVideo" screen does not count the order: its children are submitted with 0, Submit
  // returns 0, and the cover is skipped.
  const bool bCursor = m_Name != g_IngameVideoKey;
  const bool bModes = Gui::ScreenInited();
  // A mode moved back by the screen's depth in the stack.
  auto behind = [this](GuiScreenMode mode) {
    mode.Translate(0.0f, 0.0f, m_fStackDepth);
    return mode;
  };
  for (uint32_t f = 0; f < m_uNumFragments; ++f) {
    // PushMode can refuse, so its result decides about PopMode; an unmatched pop would take away
    // the caller's mode.
    const bool bPushed = bModes && Gui::PushMode(Gui::ScreenMode{kFragmentPass, behind(m_Fragments[f])});
    iOrder = SubmitChildren(iOrder, placement, static_cast<int32_t>(f), bCursor);
    if (bPushed) Gui::PopMode();
  }
  {
    // Children outside the strips use the caller's own pass and transform. A mode is pushed for
    // them only when the screen has a depth to apply.
    const bool bPushed = bModes && m_fStackDepth != 0.0f &&
                         Gui::PushMode(Gui::ScreenMode{Gui::GetMode().pszPass, behind(Gui::GetMode().transform)});
    iOrder = SubmitChildren(iOrder, placement, -1, bCursor);
    if (bPushed) Gui::PopMode();
  }
  if (!bCursor) return 0;
  if (m_CoverMesh) {
    // The quad is one GUI unit wide, made kCoverSpan times the widest of
    // the screen, the GUI and the area the display shows (the camera's view
    // at the GUI's plane). Twice was too little: the screen's placement and
    // its depth in the stack shrink it, and it left the frame's sides bright
    // (x 32 to 768 of 800). The plate only darkens what the viewport shows,
    // so a wide margin costs nothing.
    float fWidest = m_Size.x;
    if (bModes) {
      const Gui::Rect shown = Gui::GetScreenRect();
      fWidest = std::fmax(fWidest, std::fmax(Gui::GetGuiSize().x, Gui::GetGuiSize().y));
      fWidest = std::fmax(fWidest, std::fmax(shown.right - shown.left, shown.bottom - shown.top));
    }
    // For a screen, GUI and shown area no wider than 800 the quad's side is 8 * 800 = 6400 units.
    const float s = kCoverSpan * fWidest;
    const bool bPushed = bModes && Gui::PushMode(Gui::ScreenMode{kFragmentPass, behind(Gui::GetMode().transform)});
    Gui::SubmitModeInstance(m_CoverMesh.Get(), placement, Gui::Point(s, s));
    if (bPushed) Gui::PopMode();
    if (AreAnyFlags(kFlag_CoverActive)) {
      // The cover's own tint is preferred; the colour of the instance is the fallback when the
      // material could not be attached.
      if (m_CoverTint.IsAttached())
        m_CoverTint.SetColour(m_CoverLevel, m_CoverLevel, m_CoverLevel, 1.0f);
      else if (m_CoverMesh->GetColourSet() != nullptr)
        m_CoverMesh->SetColour(m_CoverLevel, m_CoverLevel, m_CoverLevel, 1.0f);
    }
    ++iOrder;
  }
  // Cleared at the end, after Prepare and the tint have read it. A level still moving raises it
  // again in the next Submit.
  SetFlags(0, kFlag_CoverActive);
  return iOrder;
}

void FeBaseScreen::Render(const Gui::Placement& placement) {
  // The item's own drawing needs the visible and the enabled bit, the children only the visible
  // one, so a disabled screen still shows them.
  if (AreAllFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled)) Gui::BaseItemImpl::Render(placement);
  if (!AreAnyFlags(Gui::kBaseFlag_Visible)) return;
  const std::vector<int32_t>& fragments = GetChildFragments();
  for (int32_t f = 0; f < static_cast<int32_t>(m_uNumFragments) + 1; ++f) {
    // The extra round stands for the children outside the strips: two strips give 0, 1 and then
    // -1, the order in which Submit goes through them.
    const int32_t iFragment = f < static_cast<int32_t>(m_uNumFragments) ? f : -1;
    for (int32_t i = 0; i < GetCount(); ++i)
      if (fragments[static_cast<size_t>(i)] == iFragment) m_ppChildren[i]->Render(placement * m_pPlacements[i]);
  }
}

void FeBaseScreen::ReleaseResources() {
  Gui::FormItemImpl::ReleaseResources();
  // The tint is attached to a node of the mesh, so it is released while m_CoverMesh still holds
  // that mesh.
  m_CoverTint.Release();
  m_CoverMesh = nullptr;
}
