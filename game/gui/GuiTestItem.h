// Gui::TestItemImpl: a self-drawing menu of test and debug commands under
// the "GuiTest" root. Code adds entries by dotted path ("A.B.C": one name
// per level), each with a label, a text at its right end and a callback.
// The top level is a horizontal bar, every deeper level a drop-down that
// swings briefly when it opens. The navigation channels move through it:
// on the bar left and right move, down opens; in a drop-down up and down
// move, right opens, left closes; select opens, closes or runs an entry.
//
// A menu holds at most 63 entries (ordinals 1..63): a 64th is reported and
// refused.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiListItem.h"
#include "game/gui/GuiPoint.h"
#include "game/gui/GuiText.h"
#include "qeb/xbase/QebPtr.h"

class XResourceInstance;
class XTextInstance;

namespace Gui {

class TestItem;
using TestCallback = void (*)(TestItem Item);

class TestItemImpl : public ListItemImpl {
  GUI_DECLARE_TYPE(TestItemImpl, ListItemImpl)

 public:
  static constexpr int32_t kMaxEntries = 63;
  static constexpr float kEntryHeight = 19.0f;
  static constexpr float kTextSize = 15.0f;
  static constexpr float kAmplitudeDecay = 0.975f;
  static constexpr float kSwingStep = 0.17453294f;
  static constexpr uint32_t kColourBackground = 0xFF604040u;
  static constexpr uint32_t kColourOpen = 0xFF804040u;
  static constexpr uint32_t kColourClosed = 0xFF808000u;
  static constexpr uint32_t kColourFocused = 0xFFFFFFFFu;
  static constexpr uint32_t kColourUnfocused = 0xFFC4A0A0u;
  static constexpr const char* kFontName = "Font";
  static constexpr const char* kBackgroundName = "WhiteSquare";

  explicit TestItemImpl(Data* pReader);
  ~TestItemImpl() override;

  bool HandleEvent(BaseEventImpl* pEvent) override;
  Point GetSize() override;
  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;

  // The entry at the end of the path (made where missing); null when a
  // step would need a 64th entry in its menu.
  TestItemImpl* AddTest(const char* pszPath, const Text& label, const Text& value, TestCallback pfnCallback);
  // Removes the named entry and everything below it (the later entries of
  // its menu move up an ordinal); nothing when a step is missing.
  void RemoveTest(const char* pszPath);
  TestItemImpl* FindTest(const char* pszPath);

  // Open shows the children and focuses the first for the user; close
  // hides every descendant.
  void SetOpen(int32_t iUser, bool bOpen);
  bool IsOpen() const { return AreAnyFlags(kBaseFlag_FocusChildren); }
  void FocusOrdinal(int32_t iUser, int32_t iOrdinal);
  TestItemImpl* FindOrdinal(int32_t iOrdinal) const;

  const Text& GetLabel() const { return m_Label; }
  void SetLabel(const Text& label);
  const Text& GetValueText() const { return m_ValueText; }
  void SetValueText(const Text& value);
  void SetCallback(TestCallback pfnCallback) { m_Callback = pfnCallback; }
  TestCallback GetCallback() const { return m_Callback; }
  int32_t GetOrdinal() const { return m_Ordinal; }
  bool IsFocused() const { return m_bFocused; }
  float GetSwingAngle() const { return m_SwingAngle; }
  float GetSwingAmplitude() const { return m_SwingAmplitude; }
  XTextInstance* GetLabelInstance() const;
  XTextInstance* GetValueInstance() const;
  XResourceInstance* GetBackgroundInstance() const { return m_pBackground.Get(); }
  // The colour the background was last drawn in (ARGB).
  uint32_t GetDrawnBackgroundColour() const { return m_DrawnBackground; }

 private:
  bool IsBar() const { return AreAnyFlags(kBaseFlag_Row | kBaseFlag_Column); }
  bool IsChild(const TreeItemImpl* pItem) const;
  void Recolour();
  void CloseUpwards(int32_t iUser);
  static bool RunCallback(BaseItemImpl* pItem, BaseEventImpl* pEvent);

  Text m_Label;
  Text m_ValueText;
  TestCallback m_Callback = nullptr;
  QebPtr<XResourceInstance> m_pLabelInstance;
  QebPtr<XResourceInstance> m_pValueInstance;
  QebPtr<XResourceInstance> m_pBackground;
  bool m_bFocused = false;
  int32_t m_Ordinal = 0;
  float m_SwingAngle = 0.0f;
  float m_SwingAmplitude = 0.0f;
  uint32_t m_DrawnBackground = 0;
};

class TestItem : public ItemHandle<TestItemImpl> {
 public:
  using ItemHandle::ItemHandle;
  TestItem AddTest(const char* pszPath, const Text& label, const Text& value, TestCallback pfnCallback) {
    return TestItem(Get() ? Get()->AddTest(pszPath, label, value, pfnCallback) : nullptr);
  }
  void RemoveTest(const char* pszPath) {
    if (Get()) Get()->RemoveTest(pszPath);
  }
  Text GetLabel() const { return Get() ? Get()->GetLabel() : Text(); }
  void SetLabel(const Text& label) {
    if (Get()) Get()->SetLabel(label);
  }
  Text GetValueText() const { return Get() ? Get()->GetValueText() : Text(); }
  void SetValueText(const Text& value) {
    if (Get()) Get()->SetValueText(value);
  }
  void SetCallback(TestCallback pfnCallback) {
    if (Get()) Get()->SetCallback(pfnCallback);
  }
  void SetUserData(void* pData) {
    if (Get()) Get()->SetUserData(pData);
  }
};

}  // namespace Gui
