// GameUiKeyReader: a front-end text entry's key reader in the program, a
// DebugKeyboard over the input source "Keyboard" with key repeat (on the
// task manager's logical clock) and the current layout's characters, made
// at the first read and again once the input system has its "Keyboard"
// source when it had none.
#pragma once

#include <memory>

#include "common/ui/cVI2_KeyReader.h"

class DebugKeyboard;

class GameUiKeyReader : public cVI2_KeyReader {
 public:
  GameUiKeyReader();
  ~GameUiKeyReader() override;

  // The factory the program gives the front end.
  static std::unique_ptr<cVI2_KeyReader> Create();

  void Update() override;
  const char* TakeText() override;
  bool WasKeyPressed(const char* pszName) const override;
  bool WasKeyReleased(const char* pszName) const override;

 private:
  std::unique_ptr<DebugKeyboard> m_pKeyboard;
};
