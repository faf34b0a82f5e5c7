// GameGuiKeyboard: the GUI text fields' keyboard reader in the program, a
// DebugKeyboard over the input source "Keyboard" with key repeat, made at
// the first read (when the input system has its sources) with the current
// layout's character maps.
#pragma once

#include <memory>

#include "game/gui/GuiKeyboardReader.h"

class DebugKeyboard;

class GameGuiKeyboard : public Gui::KeyboardReader {
 public:
  GameGuiKeyboard();
  ~GameGuiKeyboard() override;

  void Update() override;
  bool HasTyped() const override;
  const char* TakeText() override;
  bool WasKeyPressed(const char* pszName) const override;
  // The reader, null before the first update.
  DebugKeyboard* GetKeyboard() const { return m_pKeyboard.get(); }

 private:
  std::unique_ptr<DebugKeyboard> m_pKeyboard;
};
