// cVI2_2DScrollBar: a vertical track with a slider that shows and moves the
// data window of another item, its controlled item (a list, a drop-down or
// a chat box). The slider's length shows how much of the data is visible;
// dragging it, pressing the track above or below it, the wheel and the
// to-top, to-bottom, page and step inputs move it, and every move is applied
// to the controlled item's scroll offset. The bar holds nothing of its own:
// what it shows is recomputed from the controlled item. Main thread only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"

class cVI2_PCListFrame;

class cVI2_2DScrollBar : public cVI2_2DP {
 public:
  cVI2_2DScrollBar() { cVI2_2DScrollBar::Reset(); }
  ~cVI2_2DScrollBar() override { cVI2_2DScrollBar::Reset(); }

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_SCROLLBAR; }
  void Reset() override;
  void Render() override;
  bool CanTakeFocus() const override { return false; }
  void OnPointerPressed(float fX, float fY) override;
  void OnPointerMoved(float fX, float fY) override;
  void OnPointerReleased(float, float) override { m_bDragging = 0; }
  bool OnScrollAction7(bool bPressed, float) override;
  bool OnScrollAction8(bool bPressed, float) override;
  bool OnScrollAction9(bool bPressed, float) override;
  bool OnScrollAction10(bool bPressed, float) override;
  bool OnUp(bool, float) override;
  bool OnDown(bool, float) override;
  bool OnWheel(float fAmount) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  void ReplaceID(XID oldID, XID newID, bool bKeepTree) override;
  // Editing mode: the track alone, false; true in the game.
  virtual bool DrawEditorTrack();

  void SetControlledItem(XID id);
  XID GetControlledItemID() const { return m_ControlledItemID; }
  // Slider to controlled item: the item scrolls to the slider, then the
  // slider snaps to where the item is.
  void ApplySlider();
  // Controlled item to slider, by whole rows.
  void SyncSliderFromList();
  void PageUp() { Page(false); }
  void PageDown() { Page(true); }

  float GetSliderOffset() const { return m_SliderOffset; }
  void SetSliderOffset(float f) { m_SliderOffset = f; }
  float GetSliderLength() const { return m_SliderLength; }
  bool IsDragging() const { return m_bDragging != 0; }
  float m_SliderColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

  // The measures of the controlled item's data: content and visible
  // heights, the range the window travels and the slider's travel.
  struct Measures {
    uint32_t uContent = 0;
    uint32_t uVisible = 0;
    uint32_t uRange = 0;
    int32_t iFree = 0;
    int32_t iRowHeight = 0;
    bool bDropDown = false;
  };
  // Null when the controlled item does not resolve.
  cVI2_PCListFrame* GetControlled(Measures* pOut = nullptr) const;

 private:
  void UpdateSliderLength(const Measures& m);
  // The controlled item to that offset, then the slider to where it is.
  void ApplySliderAt(float fPos);
  void Page(bool bDown);
  void DrawTrack();
  void DrawSlider();
  float TrackLength() const { return m_Rect[3]; }

  uint8_t m_bDragging = 0;
  XID m_ControlledItemID;
  float m_SliderOffset = 0.0f;
  float m_SliderLength = 32.0f;
};
