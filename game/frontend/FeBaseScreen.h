// FeBaseScreen: the GUI item of every front-end screen and dialog. A form
// item that adds
// - up to two fragments: vertical strips of the screen drawn in 3-D, each
//   moved and turned about the vertical axis (a screen folds like a panel);
//   children are drawn by the fragment their x lies in, or outside the
//   fragments;
// - the popup animation ("In" on StartPopup(false), "Out" on
//   StartPopup(true), after which the screen hides itself) played on a
//   "PopupLocator" mesh;
// - the panel cover-up: a dimming quad ("FEPanelCoverup") over a screen or
//   dialog under another dialog, whose level moves to its target by 0.05
//   per Submit; the quad's material ("UI_Trans_Fade") darkens what lies
//   behind it by its tint, which the screen sets to the level;
// - "Back": Cancel input, or Select over the child "Back" in pointer mode,
//   sends the screen user event 32; "Back" is hidden while a cover is on.
//
// Description, after the form item's fields: a byte (kept for derived
// screens); the default focus child's name (32-bit length, bytes); five
// ignored 32-bit values; the fragment capacity and count (32-bit each);
// count + 1 float edges, then (capacity - count) ignored values; x, y, z
// and the angle in degrees of each fragment; four ignored values per
// unused fragment.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiScreenMode.h"
#include "game/render/MeshTint.h"
#include "qeb/xbase/QebPtr.h"

class XMeshInstance;

class FeBaseScreen : public Gui::FormItemImpl {
  GUI_DECLARE_TYPE(FeBaseScreen, Gui::FormItemImpl)

 public:
  static constexpr uint32_t kMaxFragments = 2;
  static constexpr float kCoverStep = 0.05f;
  static constexpr float kCoverEpsilon = 1e-9f;
  // The cover quad's size over the widest of the screen, the GUI and the
  // shown area.
  static constexpr float kCoverSpan = 8.0f;
  // Own item flags.
  static constexpr uint32_t kFlag_PopupPlaying = 0x01000000u;
  static constexpr uint32_t kFlag_PopupRequested = 0x02000000u;
  static constexpr uint32_t kFlag_CoverActive = 0x04000000u;
  // The element names it looks up in its screen.
  static constexpr Gui::Hash g_IngameVideoKey = Gui::Hash("IngameVideo");
  static constexpr Gui::Hash g_BackKey = Gui::Hash("Back");
  static constexpr const char* kFragmentPass = "PostProcessA:PPL_GUI_1";
  static constexpr const char* kPopupPass = "PostProcessA:PPL_GUI_2";
  // The popup mesh's locator the screen follows.
  static constexpr const char* kPopupLocator = "PopupLocator";
  // The cover's material, tinted by the level.
  static constexpr const char* kCoverMaterial = "UI_Trans_Fade";

  // Null: no description (no fragments).
  explicit FeBaseScreen(Gui::Data* pReader);
  ~FeBaseScreen() override;
  // The type library's factory of screens (null when out of memory).
  static Gui::BaseItemImpl* Factory(Gui::Data* pReader);

  bool HandleEvent(Gui::BaseEventImpl* pEvent) override;
  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Gui::Placement& placement) override;
  void Render(const Gui::Placement& placement) override;
  void ReleaseResources() override;
  void MoveChildToEnd(int32_t iIndex) override;
  void MoveChildToStart(int32_t iIndex) override;

  // The popup starts at the next graphical pump (event 1).
  void StartPopup(bool bOut);
  bool IsPopupDone() const { return m_AnimId == -1 && !AreAnyFlags(kFlag_PopupPlaying | kFlag_PopupRequested); }
  void SetCoverTarget(float fLevel);
  void SetCover(float fLevel);
  bool IsCoverDone() const;
  float GetCoverLevel() const { return m_CoverLevel; }
  float GetCoverTarget() const { return m_CoverTarget; }
  void SetBackAllowed(bool bAllowed) { m_bBackAllowed = bAllowed; }
  // How far behind the screens above it the screen is drawn (world z, 0 or
  // below): the GUI's passes draw see-through shapes back to front, so a
  // dialog's items and the cover under it sort in front of the covered
  // screen's only when they lie in front of it. The GUI's camera is
  // orthographic: the depth changes no size.
  void SetStackDepth(float fZ) { m_fStackDepth = fZ; }
  float GetStackDepth() const { return m_fStackDepth; }
  bool IsBackAllowed() const { return m_bBackAllowed; }
  void SetFragmentPosition(uint32_t uIndex, float fX, float fY, float fZ);
  void GetFragmentPosition(uint32_t uIndex, float (&afOut)[3]) const;

  uint32_t GetNumFragments() const { return m_uNumFragments; }
  float GetFragmentEdge(uint32_t uIndex) const { return uIndex <= kMaxFragments ? m_afEdges[uIndex] : 0.0f; }
  float GetFragmentAngle(uint32_t uIndex) const { return uIndex < kMaxFragments ? m_afAngles[uIndex] : 0.0f; }
  Gui::Hash GetDefaultFocus() const { return m_DefaultFocus; }
  uint8_t GetDescriptionFlag() const { return m_DescriptionFlag; }
  // The fragment of each child (-1 outside), recomputed when dirty.
  const std::vector<int32_t>& GetChildFragments();
  // The 3-D transform of a fragment's children (GUI units to the pass).
  const GuiScreenMode& GetFragmentTransform(uint32_t uIndex) const { return m_Fragments[uIndex < 2 ? uIndex : 0]; }
  int32_t GetPopupAnimation() const { return m_AnimId; }
  // The popup mesh's place now applied to the fragments (the identity
  // while no popup plays).
  bool IsLocatorActive() const { return m_bLocatorActive; }
  const GuiScreenMode& GetLocator() const { return m_Locator; }
  // The cover quad's instance (null while there is no cover) and the tint
  // its material is drawn in.
  XMeshInstance* GetCoverMesh() const { return m_CoverMesh.Get(); }
  const MeshTint& GetCoverTint() const { return m_CoverTint; }
  bool IsPointerOverBack() const { return m_bPointerOverBack; }

 protected:
  void Grow(int32_t iNewCapacity) override;

 private:
  void HideCommonControls();
  void ComputeChildFragments();
  void BuildFragmentTransform(uint32_t f);
  void BuildFragmentTransforms();
  void BeginPopup();
  // True when the popup has finished (and has been ended).
  bool AdvancePopup();
  void EndPopup();
  void SetChildVisible(Gui::Hash Name, bool bVisible);
  int32_t SubmitChildren(int32_t iOrder, const Gui::Placement& placement, int32_t iFragment, bool bCursor);

  QebPtr<XMeshInstance> m_AnimMesh;
  int32_t m_AnimId = -1;
  // The UI tick the popup mesh was last moved on to.
  uint32_t m_uPopupTick = 0;
  uint8_t m_DescriptionFlag = 0;
  Gui::Hash m_DefaultFocus;
  uint32_t m_uNumFragments = 0;
  float m_afEdges[kMaxFragments + 1] = {};
  float m_afAngles[kMaxFragments] = {};
  float m_afCos[kMaxFragments] = {1.0f, 1.0f};
  float m_afSin[kMaxFragments] = {};
  float m_afPositions[kMaxFragments][3] = {};
  std::vector<int32_t> m_ChildFragments;
  bool m_bFragmentsDirty = true;
  GuiScreenMode m_Fragments[kMaxFragments];
  bool m_bPopupOut = false;
  bool m_bLocatorActive = false;
  GuiScreenMode m_Locator;
  bool m_bPointerOverBack = false;
  bool m_bBackAllowed = true;
  QebPtr<XMeshInstance> m_CoverMesh;
  MeshTint m_CoverTint;  // the cover's material, on the cover's own copy
  float m_fStackDepth = 0.0f;
  float m_CoverLevel = 0.0f;
  float m_CoverTarget = 0.0f;
  bool m_bCoverFailed = false;
};
