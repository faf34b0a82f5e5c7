// FeButtonItemImpl: the concrete front-end button. Its look is the mesh of
// its child "Mesh" (a mesh item), switched between the four variants of its
// row in the mesh-set table (normal, disabled, highlighted, pressed); its
// label is the child text item "Title". A press lets the button's handler
// act (user event 31); unhandled, it sends user event 32 for the target
// "BACK", or changes the front end to the target screen.
//
// Description, after the grid item's fields: the target (a 32-bit key) and
// one byte, outside fragments.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/FeBaseButton.h"
#include "game/gui/GuiColour.h"
#include "game/gui/GuiPoint.h"

namespace Gui {
class TextItemImpl;
}

// One row of the mesh-set table; the table ends with a row that is not
// enabled and names nothing.
struct FeButtonMeshSet {
  std::string Names[4];  // normal, disabled, highlighted, pressed
  bool Enabled = false;
};

class FeButtonItemImpl : public FeBaseButtonImpl {
  GUI_DECLARE_TYPE(FeButtonItemImpl, FeBaseButtonImpl)

 public:
  enum MeshState : int32_t { kMesh_Disabled, kMesh_Normal, kMesh_Highlighted, kMesh_Pressed };
  // Own look bits (item flags).
  static constexpr uint32_t kLook_HighlightShown = 0x00800000u;
  static constexpr uint32_t kLook_HighlightOn = 0x01000000u;
  static constexpr uint32_t kLook_HighlightOff = 0x02000000u;
  static constexpr Gui::Hash g_MeshKey = Gui::Hash("Mesh");
  static constexpr Gui::Hash g_TitleKey = Gui::Hash("Title");
  static constexpr Gui::Hash g_BackTarget = Gui::Hash("BACK");

  explicit FeButtonItemImpl(Gui::Data* pReader);
  ~FeButtonItemImpl() override;
  // The type library's factory of buttons (null when out of memory).
  static Gui::BaseItemImpl* Factory(Gui::Data* pReader);

  int32_t Submit(int32_t iOrder, const Gui::Placement& placement) override;
  void Render(const Gui::Placement& placement) override;
  void Refresh() override;
  void UpdateHighlight() override;
  void Press(int32_t iUser) override;
  void TickPress() override;
  void OnHighlight(int32_t iUser) override;
  void OnUnhighlight(int32_t iUser) override;
  virtual void SetMeshState(int32_t iState);
  virtual void SetVisible(bool bOn);
  virtual void SetFlagAndRefresh(bool bOn);

  // The row of the "Mesh" child's current mesh (reported when it is in no
  // row: the terminating row is kept).
  void ResolveMeshSet();
  void SetTarget(Gui::Hash Target) { m_Target = Target; }
  Gui::Hash GetTarget() const { return m_Target; }
  void SetOutsideFragments(bool bOn) { m_bOutsideFragments = bOn; }
  bool IsOutsideFragments() const { return m_bOutsideFragments; }
  void SetScale(float fX, float fY) { m_Scale = Gui::Point(fX, fY); }
  Gui::Point GetScale() const { return m_Scale; }
  void SetSoundsEnabled(bool bOn) { m_bSounds = bOn; }
  int32_t GetMeshState() const { return m_MeshState; }
  bool GetFlag() const { return m_bFlag; }
  const FeButtonMeshSet* GetMeshSet() const { return m_ResourceData; }

  void SetTitleColour(const Gui::Colour& colour);
  void SetTitleColours(const Gui::Colour& top, const Gui::Colour& bottom);
  void SetTitleSize(float fSize);

  // The table, in row order, ended by the terminating row.
  static const FeButtonMeshSet* GetMeshSets();
  static uint32_t GetMeshSetCount();  // rows before the terminator

 private:
  Gui::TextItemImpl* FindTitle() const;
  Gui::Placement Scaled(const Gui::Placement& placement) const;

  Gui::Hash m_Target;
  int32_t m_MeshState = kMesh_Normal;
  bool m_bFlag = true;
  const FeButtonMeshSet* m_ResourceData = nullptr;
  Gui::Point m_Scale = Gui::Point(1.0f, 1.0f);
  bool m_bOutsideFragments = false;
  bool m_bSounds = true;
};
