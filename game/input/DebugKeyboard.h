// DebugKeyboard: reads the keyboard once a frame through the input source
// "Keyboard" and offers the state of each key by name (down, newly pressed,
// newly released) and the text typed this frame, in the current keyboard
// layout, with Shift, Caps Lock and key repeat. The front end's text-entry
// items and the in-game GUI create one, build its character maps, update it
// every frame and take the typed text from it.
//
// A key is down above 0.9 and up below 0.1. Typed text is UTF-8, at most
// 32 bytes per frame; a character that does not fit is dropped whole.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

class InputSource;

class DebugKeyboard : public QebAutoObject {
 public:
  static constexpr uint32_t kMaxText = 32;
  static constexpr float kDownThreshold = 0.9f;
  static constexpr float kUpThreshold = 0.1f;
  static constexpr uint64_t kRepeatDelayMs = 500;
  static constexpr uint64_t kRepeatIntervalMs = 25;

  // The clock of the key repeat, in milliseconds (the engine's by default).
  using TimeSource = uint64_t (*)();

  // Takes a reference to the input source "Keyboard" (none when the input
  // system has no such source: every operation is then a no-op).
  DebugKeyboard();
  ~DebugKeyboard() override;

  // Fills the normal and the shifted character maps from the current
  // keyboard layout.
  void BuildCharacterMaps();
  // Reads all keys and collects the characters typed this frame.
  void Update();
  // The text typed since the last take (NUL-terminated); empties it.
  const char* TakeText();
  bool HasTextChanged() const { return m_bTextChanged; }
  void SetRepeat(bool bEnabled);

  int32_t GetKeyIndex(const char* pszName) const;
  float GetValue(int32_t iIndex) const;
  float GetKeyValue(const char* pszName) const;
  bool WasPressed(int32_t iIndex) const;
  bool WasKeyPressed(const char* pszName) const;
  bool WasReleased(int32_t iIndex) const;
  bool WasKeyReleased(const char* pszName) const;

  // Maps the key named keyName to a character (UTF-8, at most 3 bytes).
  void AddNormalKeyMapping(const char* pszKeyName, const char* pszUtf8);
  void AddShiftedKeyMapping(const char* pszKeyName, const char* pszUtf8);

  void SetTimeSource(TimeSource pfnTime) { m_pfnTime = pfnTime; }

 private:
  using CharMap = std::map<uint32_t, uint32_t>;  // action index -> packed UTF-8

  void AddKeyMapping(CharMap& map, const char* pszKeyName, const char* pszUtf8);
  // Appends the character of index i; true when something was added.
  bool AddCharacter(uint32_t uIndex);
  uint64_t Now() const;

  QebPtr<InputSource> m_pSource;
  uint32_t m_uCount = 0;
  std::vector<float> m_Current;
  std::vector<float> m_Previous;
  char m_aText[kMaxText + 1] = {};
  uint32_t m_uLength = 0;
  bool m_bCaps = false;
  bool m_bShift = false;
  CharMap m_NormalMap;
  CharMap m_ShiftedMap;
  // Keys whose character Caps Lock changes (the letters of the layout).
  std::set<uint32_t> m_CapsKeys;
  bool m_bRepeatEnabled = false;
  int32_t m_iRepeatKey = -1;
  uint64_t m_uRepeatTime = 0;
  bool m_bTextChanged = false;
  TimeSource m_pfnTime = nullptr;
};
