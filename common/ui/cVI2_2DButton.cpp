/*
 * Drives a button through three looks and turns input into a press, a release and an activation.
 * Focus and accept calls choose the state and a target scale; Render later resolves the style,
 * eases the current scale towards that target and draws the state's picture and title. The style's
 * records and textures are borrowed pointers indexed by state. They are null until ResolveStyle
 * fills them, so code that may run earlier has to cope without them.
 */
#include "common/ui/cVI2_2DButton.h"

#include <json/json.h>

#include <cmath>

#include "common/ui/FM_Font.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DButtonDetail {
constexpr float kDefaultColour[4] = {44.0f / 255.0f, 89.0f / 255.0f, 126.0f / 255.0f, 1.0f};

// With no 2D system the input counts as normal, so a press still shows and a release still
// activates.
uint32_t InputSource() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetInputSystem().GetInputSource() : cVI2_InputSystem::kSourceNormal;
}
}  // namespace cVI2_2DButtonDetail

cVI2_2DButton::cVI2_2DButton() { cVI2_2DButton::Reset(); }

cVI2_2DButton::~cVI2_2DButton() { ResetButton(); }

// Run by Reset and by the destructor. The state records and textures are only forgotten, not
// deleted, because the button does not own them.
void cVI2_2DButton::ResetButton() {
  ResetTitled("Button", cVI2_2DButtonDetail::kDefaultColour);
  m_fTargetScale = 1.0f;
  m_fCurrentScale = 1.0f;
  m_iState = kStateNotFocused;
  for (int i = 0; i < 3; ++i) {
    m_apStates[i] = nullptr;
    m_apTextures[i] = nullptr;
  }
  m_bColourFromData = false;
  m_DataText = static_cast<const char*>(nullptr);
}

void cVI2_2DButton::Reset() {
  ResetButton();
  cVI2_PCListFrame::Reset();
  // Set after the base reset, so that they hold whatever that does to the flags.
  WriteFlag(kFlagClickable | kFlagFocusable, true);
  SetAlwaysFocusable(true);
  m_UserText = "";
}

// The copy points at the same state records and textures and takes over the state and both scales,
// so it carries on in the current look.
XIDBase* cVI2_2DButton::Clone() const {
  auto* pItem = new cVI2_2DButton();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyTitledFrom(*this);
  pItem->m_fTargetScale = m_fTargetScale;
  pItem->m_fCurrentScale = m_fCurrentScale;
  pItem->m_iState = m_iState;
  for (int i = 0; i < 3; ++i) {
    pItem->m_apStates[i] = m_apStates[i];
    pItem->m_apTextures[i] = m_apTextures[i];
  }
  pItem->m_bColourFromData = m_bColourFromData;
  pItem->m_UserText = m_UserText;
  pItem->m_DataText = m_DataText;
  return pItem;
}

// All callers but the press pass the current target as fallback, so without a record the scale
// goal stays as it was; the press passes kPressedScale.
float cVI2_2DButton::ScaleOf(int32_t iState, float fFallback) const {
  const cVI2_StyleState* pState = GetStateRecord(iState);
  return pState ? pState->m_Scale : fFallback;
}

void cVI2_2DButton::UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                                    const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                                    bool bRecurse) {
  cVI2_TitledFrame::UpdateTransform(uParentDirty, bParentActive, parentWorld, parentColours, fValue1, fValue2,
                                    bRecurse);
  // Catches a focus that went away without OnFocusLost. A pressed look is left alone here; the
  // release ends it.
  if (m_iState == kStateFocused && !IsFocused()) {
    m_iState = kStateNotFocused;
    MarkDirty(kDirtyAppearance);
  }
}

bool cVI2_2DButton::OnFocus() {
  cVI2_TitledFrame::OnFocus();
  // A press in progress keeps its look and scale when the focus arrives.
  if (m_iState != kStatePressed) m_iState = kStateFocused;
  m_fTargetScale = ScaleOf(m_iState, m_fTargetScale);
  MarkDirty(kDirtyAppearance);
  PlayNamedSound(m_SoundName_Highlight);
  return true;
}

bool cVI2_2DButton::OnFocusLost() {
  cVI2_TitledFrame::OnFocusLost();
  m_iState = kStateNotFocused;
  m_fTargetScale = ScaleOf(kStateNotFocused, m_fTargetScale);
  MarkDirty(kDirtyAppearance);
  return true;
}

bool cVI2_2DButton::OnAccept(bool bPressed, int32_t) {
  const uint32_t uSource = cVI2_2DButtonDetail::InputSource();
  // The source decides which half runs: normal does both the look and the activation, commit only
  // the look, replay only the activation, and any other source neither.
  const bool bVisual =
      uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceCommit;
  const bool bActivation =
      uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceReplay;
  if (bPressed) {
    if (!bVisual) return false;
    m_iState = kStatePressed;
    PlayNamedSound(m_SoundName_Clicked);
    m_fTargetScale = ScaleOf(kStatePressed, kPressedScale);
    return false;
  }
  // The state changes before the observers are told, so one that asks for it already sees the
  // released look. Navigation comes last, after the observers.
  if (bVisual) m_iState = IsFocused() ? kStateFocused : kStateNotFocused;
  if (bActivation) TellObservers();
  if (bVisual) {
    MarkDirty(kDirtyAppearance);
    m_fTargetScale = ScaleOf(m_iState, m_fTargetScale);
  }
  return bActivation ? NavigateFromData() : false;
}

bool cVI2_2DButton::OnPointerAccept(float fX, float fY, bool bPressed) {
  (void)fX;
  (void)fY;
  return OnAccept(bPressed, 0);
}

void cVI2_2DButton::SetTitleText(const char* pszText, bool bUtf8) { SetDataTitle(pszText, bUtf8); }

// Example: 0x804020FF gives red 0x20 (32 / 255, about 0.13), green 0x40 (0.25), blue 0x80 (0.50)
// and alpha 0xFF (1.0).
void cVI2_2DButton::SetColourFromData(uint32_t uPacked) {
  m_afTextColour[0] = static_cast<float>((uPacked >> 8) & 0xFFu) / 255.0f;
  m_afTextColour[1] = static_cast<float>((uPacked >> 16) & 0xFFu) / 255.0f;
  m_afTextColour[2] = static_cast<float>((uPacked >> 24) & 0xFFu) / 255.0f;
  m_afTextColour[3] = static_cast<float>(uPacked & 0xFFu) / 255.0f;
  m_bColourFromData = true;
}

// Name, record and texture share one index, so kStateNames must keep the order of the State enum.
bool cVI2_2DButton::ResolveStyle() { return ResolveStyleStates(kStateNames, 3, m_apStates, m_apTextures); }

void cVI2_2DButton::Render() {
  // Each early return in this method leaves kDirtyAppearance set; it is cleared only once the
  // picture has been added.
  if (!ResolveStyle() || !GetStateRecord(m_iState)) return;
  EaseScale(m_fCurrentScale, m_fTargetScale, kScaleSnap);
  const int32_t iLayer = static_cast<int32_t>(GetRenderLayer());
  cRM_Texture* pTexture = m_apTextures[m_iState];
  if (!pTexture) return;
  XPrimitive* pSub = AddTexturedQuad(*pTexture, m_Layer);
  if (!pSub) return;
  if (pTexture->IsNearestFilter()) pSub->uFlags |= 0x10000u;
  FillSaturation(*pSub);
  if (m_apStates[m_iState]->m_bShowTitle) DrawTitle(iLayer);
  ClearDirty(kDirtyAppearance);
}

void cVI2_2DButton::DrawTitle(int32_t iLayer) {
  if (!PrepareTitle()) return;
  float afColour[4] = {m_afTextColour[0], m_afTextColour[1], m_afTextColour[2], m_afTextColour[3]};
  int32_t iAlign = 1;
  const cVI2_StyleState* pState = GetStateRecord(m_iState);
  // The style's font colour runs from 0 to 255 with alpha first, hence the shifted indices. A
  // colour from data skips the whole block, so the alignment then stays 1 too.
  if (pState && !m_bColourFromData) {
    afColour[0] = pState->m_FontColour[1] / 255.0f;
    afColour[1] = pState->m_FontColour[2] / 255.0f;
    afColour[2] = pState->m_FontColour[3] / 255.0f;
    afColour[3] = pState->m_FontColour[0] / 255.0f;
    iAlign = pState->m_Align;
  }
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  FM_Font& font = *m_pFont;
  font.ResetPlacement();
  font.SetBox(0.05f * fW, 0.0f, fW - 0.1f * fW, fH);
  font.SetAlignment(iAlign);
  font.SetVerticalCentring(1);
  if (m_Flags & kFlagUVRect) font.SetRectOption(m_UVRect);
  float afMatrix[16];
  GetWorldMatrixArray(afMatrix);
  // Five units up: the title sits on the picture's optical centre.
  afMatrix[13] += 5.0f;
  font.DrawBoxedText(iLayer, m_Layer, afMatrix, m_Title.c_str(), afColour, 0, IsTitleUtf8(), true);
}

bool cVI2_2DButton::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  SaveTitleJSON(value["button"]);
  return true;
}

bool cVI2_2DButton::LoadJSON(const Json::Value& value) {
  // If the base part fails, the title is left untouched.
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  LoadTitleJSON(cVI2_JsonRead::Member(value, "button"));
  MarkDirty(kDirtyItem7);
  return true;
}
