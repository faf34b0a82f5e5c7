// cVI2_PCSelector: the left/right chooser of the front end. It shows the text
// of one element of the values its data binding supplies, steps to the
// previous or next element on the left and right inputs (wrapping around
// when asked), reports the chosen element to the binding and to the items
// the binding names, and draws a plain quad with the element's text on it.
// In page-controller mode a step only moves the index and marks the data
// dirty; the next refresh does the rest. Main thread only.
#pragma once

#include <cstdint>

#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_PCListFrame.h"
#include "common/ui/cVUZ_String.h"

class FM_Font;

class cVI2_PCSelector : public cVI2_PCListFrame {
 public:
  cVI2_PCSelector();
  ~cVI2_PCSelector() override;

  // The clone copies the values (each selector owns its own store).
  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_PC_SELECTOR; }
  void Reset() override;
  void Render() override;
  bool UsesDataIndex() const override { return true; }
  bool OnFocus() override;
  bool OnFocusLost() override;
  bool CanTakeFocus() const override;
  bool OnLeft(bool bPressed, float) override;
  bool OnRight(bool bPressed, float) override;
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  cNDS_Store* GetDataList() override { return &m_Store; }
  bool RefreshData() override;
  int32_t* GetIntValue() override { return &m_Value; }
  uint8_t* GetByteValue() override { return reinterpret_cast<uint8_t*>(const_cast<char*>(m_Text.c_str())); }
  bool HasNoValue() const override { return false; }
  void SetTitleText(const char* pszText, bool bUtf8) override { SetText(pszText, bUtf8); }
  bool SendValueTo(XID targetID) override;
  bool StepPrevious(bool bPressed) override;
  bool StepNext(bool bPressed) override;

  // A null or empty text clears the shown one; an unchanged text (after
  // upper-casing) changes nothing.
  void SetText(const char* pszText, bool bUtf8);
  void ResolveFont();
  const cVUZ_String& GetText() const { return m_Text; }
  float GetTextWidth() const { return m_TextWidth; }
  int32_t GetValue() const { return m_Value; }
  int32_t GetLastStep() const { return m_LastStep; }
  bool IsLeftLit() const { return m_bLeftLit != 0; }
  bool IsRightLit() const { return m_bRightLit != 0; }
  FM_Font* GetFont() const { return m_pFont; }

  uint8_t m_bForceUppercase = 0;
  uint8_t m_bDataWrap = 0;
  uint8_t m_bSSPageController = 0;
  int32_t m_Justifcation = 1;
  uint32_t m_FontID = 0;
  float m_FontYAdjust = 0.0f;
  float m_TextColourR = 1.0f;
  float m_TextColourG = 1.0f;
  float m_TextColourB = 1.0f;
  float m_TextColourA = 1.0f;
  uint32_t m_LocalFieldID = 0;

 private:
  bool Step(bool bPressed, bool bNext);
  void RecordDirtyAction();
  void ResetSelection();

  uint8_t m_bLeftLit = 0;
  uint8_t m_bRightLit = 0;
  cVUZ_String m_Text;
  cVUZ_String m_Token;
  int32_t m_Value = 0;
  float m_TextWidth = 0.0f;
  FM_Font* m_pFont = nullptr;
  cNDS_Store m_Store;
  int32_t m_LastStep = 0;
  // The entry the data last asked the selector to show (the store's
  // current index at the last fill; -1 for none).
  int32_t m_FilledCurrent = -1;
};
