#include "game/app/GameUiKeyReader.h"

#include "game/input/DebugKeyboard.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/TaskMan.h"

GameUiKeyReader::GameUiKeyReader() = default;

GameUiKeyReader::~GameUiKeyReader() = default;

std::unique_ptr<cVI2_KeyReader> GameUiKeyReader::Create() { return std::make_unique<GameUiKeyReader>(); }

void GameUiKeyReader::Update() {
  // A reader made before the input system has its "Keyboard" source (an
  // entry that edits while the game still starts) takes it once it exists.
  if (m_pKeyboard && m_pKeyboard->GetKeyIndex("Return") < 0 && InputSystem::FindSource("Keyboard"))
    m_pKeyboard.reset();
  if (!m_pKeyboard) {
    m_pKeyboard = std::make_unique<DebugKeyboard>();
    m_pKeyboard->BuildCharacterMaps();
    m_pKeyboard->SetRepeat(true);
    // A held key repeats after as many ticks as the delay covers, however
    // long each frame takes to draw: what a scripted or fixed-step run
    // types must not depend on how busy the machine is.
    m_pKeyboard->SetTimeSource(&TaskMan::GetTotalTimeMs);
  }
  m_pKeyboard->Update();
}

const char* GameUiKeyReader::TakeText() { return m_pKeyboard ? m_pKeyboard->TakeText() : ""; }

bool GameUiKeyReader::WasKeyPressed(const char* pszName) const {
  return m_pKeyboard && m_pKeyboard->WasKeyPressed(pszName);
}

bool GameUiKeyReader::WasKeyReleased(const char* pszName) const {
  return m_pKeyboard && m_pKeyboard->WasKeyReleased(pszName);
}
