// cVI2_2DDropDown: a list folded into a one-row header. Closed, it shows a
// clone of its "current" template bound to the element last committed, with
// a focus highlight of its own. Accepting the header opens it: the list's
// rows appear in a frame under the header, an embedded scroll bar follows
// the window, pulsing arrows say that more elements lie above or below, and
// moving the cursor can preview the element in another item. Accepting a
// row commits it and closes; back, left, right or a press outside the rows
// close without a commit. Rows, the list's focus highlight and the arrows
// are drawn in the overlay layer. Main thread only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScrollBar.h"

class cRM_Texture;

class cVI2_2DDropDown : public cVI2_2DList {
 public:
  static constexpr const char* kArrowTexture = "FE_ArrowUp_01.png";

  cVI2_2DDropDown();
  ~cVI2_2DDropDown() override;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_DROPDOWN; }
  void Reset() override;
  void GetWorldRect(float (&afOut)[4]) const override;
  void SetOwnerScene(cVI2_2DScene* pScene) override;
  void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                       const cVI2_ColourSet& parentColours, float fValue1, float fValue2, bool bRecurse) override;
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  void OnPointerMoved(float fX, float fY) override;
  bool OnLeft(bool bPressed, float fValue) override;
  bool OnRight(bool bPressed, float fValue) override;
  bool OnUp(bool bPressed, float fValue) override;
  bool OnDown(bool bPressed, float fValue) override;
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool OnInputAction12(bool bPressed) override;
  bool OnPointerAccept(float fX, float fY, bool bPressed) override;
  bool OnWheel(float fAmount) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  void SetNDSDataIndex(int32_t i) override { m_NDSDataIndex = i; }
  bool RefreshData() override;
  void ReplaceID(XID oldID, XID newID, bool bKeepTree) override;
  cVI2_2DP* GetScrollBar() const override { return const_cast<cVI2_2DScrollBar*>(&m_ScrollBar); }
  bool StepUp(bool bPressed, int32_t n) override;
  bool StepDown(bool bPressed, int32_t n) override;
  cVI2_2DP* GetRowContainer() override { return m_pFrameList; }
  bool PassesFocusAtEnds() const override { return false; }
  void MarkTemplates() override;
  void BuildRows(float fYOffset) override;
  void DestroyRows() override;
  void ApplyStateColours() override;
  bool DrawEditorOutline() override;
  virtual void RemoveFrames();

  void BuildFrames();
  void DestroyFrames();
  void Close();
  // The value previewed through the commit field's callback (a read, not a
  // write).
  void Preview(XID value);
  cVI2_2DMenu* GetCurrentTemplate();
  cRM_Texture* GetArrowTexture();

  bool IsOpen() const { return m_bOpen != 0; }
  bool AreFramesBuilt() const { return m_bFramesBuilt != 0; }
  cVI2_2DP* GetHeaderFrame() const { return m_pFrameCurrent; }
  cVI2_2DP* GetListFrame() const { return m_pFrameList; }
  cVI2_2DP* GetCurrentClone() const { return m_pCurrentClone; }
  cVI2_2DP* GetCurrentFocus() const { return m_pCurrentFocus; }
  cVI2_2DScrollBar& GetEmbeddedScrollBar() { return m_ScrollBar; }
  // Which arrows the last draw showed.
  bool ShowedUpArrow() const { return m_bUpShown != 0; }
  bool ShowedDownArrow() const { return m_bDownShown != 0; }

  bool m_bCanPreview = false;
  uint32_t m_CurrentTemplateID = 0;
  uint32_t m_CurrentFocusTemplateID = 0;

 private:
  float HeaderHeight() const;
  bool InGame() const;
  // The value at the store's cursor 0 given to an item as its context and
  // binding id, its data marked changed.
  void GiveValue(cVI2_2DP* pItem, XID value, bool bSentTo);
  void PreviewStep();
  // The end of a move while open: the cursor to the row, the slider
  // follows, the element under the cursor is previewed.
  void AfterStep(int32_t iRow);
  // A new menu frame under the drop-down, registered in the scene.
  cVI2_2DMenu* MakeFrame(const char* pszName, const char* pszReport);
  void CommitCursorRow();
  void SwapHighlights(bool bListFocus);
  void DrawArrow(cRM_Texture* pTexture, float fX, float fY, bool bFlip, const float (&afColour)[4]);

  uint8_t m_bOpen = 0;
  uint8_t m_bFramesBuilt = 0;
  cVI2_2DScrollBar m_ScrollBar;
  cVI2_2DMenu* m_pFrameCurrent = nullptr;
  cVI2_2DMenu* m_pFrameList = nullptr;
  cVI2_2DP* m_pCurrentFocus = nullptr;
  cVI2_2DMenu* m_pCurrentTemplate = nullptr;
  cVI2_2DP* m_pCurrentClone = nullptr;
  cRM_Texture* m_pResArrow = nullptr;
  float m_ArrowFade = 1.0f;
  float m_ArrowFadeTarget = 0.0f;
  int32_t m_PreviewRow = 0;
  int32_t m_PreviewFirst = 0;
  uint8_t m_bUpShown = 0;
  uint8_t m_bDownShown = 0;
};
