/*
 * Passes the text fields' key reads on to a DebugKeyboard that the first Update makes and sets up.
 */
#include "game/app/GameGuiKeyboard.h"

#include "game/gui/GuiKeyboardReader.h"
#include "game/input/DebugKeyboard.h"

GameGuiKeyboard::GameGuiKeyboard() = default;

// Defined here because the unique_ptr needs DebugKeyboard's full type to delete it, and the header
// only declares it.
GameGuiKeyboard::~GameGuiKeyboard() = default;

void GameGuiKeyboard::Update() {
  if (!m_pKeyboard) {
    m_pKeyboard = std::make_unique<DebugKeyboard>();
    m_pKeyboard->BuildCharacterMaps();
    m_pKeyboard->SetRepeat(true);
    // Keys repeat on the clock the text fields blink on.
    m_pKeyboard->SetTimeSource(&Gui::GetMilliseconds);
  }
  m_pKeyboard->Update();
}

bool GameGuiKeyboard::HasTyped() const { return m_pKeyboard && m_pKeyboard->HasTextChanged(); }

// Before the first Update this answers an empty string rather than null.
const char* GameGuiKeyboard::TakeText() { return m_pKeyboard ? m_pKeyboard->TakeText() : ""; }

bool GameGuiKeyboard::WasKeyPressed(const char* pszName) const {
  return m_pKeyboard && m_pKeyboard->WasKeyPressed(pszName);
}
