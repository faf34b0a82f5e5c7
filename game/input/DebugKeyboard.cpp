#include "game/input/DebugKeyboard.h"

#include <cstring>
#include <utility>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/input/SysKeyboardLayout.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

// Keys that, held down without a character, read as newly pressed at each
// repeat so that editing commands repeat too.
constexpr const char* kRepeatedCommandKeys[] = {"Delete", "Backspace", "Right", "Left"};

}  // namespace

DebugKeyboard::DebugKeyboard() : m_pSource(InputSystem::FindSource("Keyboard")) {}

DebugKeyboard::~DebugKeyboard() = default;

uint64_t DebugKeyboard::Now() const { return m_pfnTime ? m_pfnTime() : QebGetTimeMs(); }

void DebugKeyboard::SetRepeat(bool bEnabled) {
  m_bRepeatEnabled = bEnabled;
  m_iRepeatKey = -1;
  m_uRepeatTime = 0;
}

void DebugKeyboard::BuildCharacterMaps() {
  m_NormalMap.clear();
  m_ShiftedMap.clear();
  m_CapsKeys.clear();
  if (!m_pSource || !m_pSource->GetDevice()) return;
  InputDevice* pDevice = m_pSource->GetDevice();
  const auto pLayout = sys::KeyboardLayout::Current();
  if (!pLayout) return;

  sys::KeyModifiers normal;
  normal.bNumLock = true;
  sys::KeyModifiers shifted = normal;
  shifted.bShift = true;
  sys::KeyModifiers caps = normal;
  caps.bCapsLock = true;

  for (int iPass = 0; iPass < 2; ++iPass) {
    CharMap& map = iPass == 0 ? m_NormalMap : m_ShiftedMap;
    for (uint32_t a = 0; a < pDevice->GetActionCount(); ++a) {
      const char* pszName = pDevice->GetActionName(a);
      if (!pszName || std::strcmp(pszName, "~") == 0) continue;
      const uint32_t uCode = pDevice->GetActionCode(a);
      if (uCode > 0xFF) continue;  // not a key of the keyboard
      const uint8_t uKey = static_cast<uint8_t>(uCode);
      const std::u16string text = pLayout->KeyText(uKey, iPass == 0 ? normal : shifted);
      for (char16_t cUnit : text) {
        const std::string utf8 = sys::Utf8FromUtf16Unit(cUnit);
        if (!utf8.empty()) AddKeyMapping(map, pszName, utf8.c_str());
      }
      if (iPass == 0 && !text.empty() && pLayout->KeyText(uKey, caps) != text) {
        uint32_t uIndex = 0;
        if (SUCCEEDED(m_pSource->FindActionByName(pszName, &uIndex))) m_CapsKeys.insert(uIndex);
      }
    }
  }
}

void DebugKeyboard::AddNormalKeyMapping(const char* pszKeyName, const char* pszUtf8) {
  AddKeyMapping(m_NormalMap, pszKeyName, pszUtf8);
}

void DebugKeyboard::AddShiftedKeyMapping(const char* pszKeyName, const char* pszUtf8) {
  AddKeyMapping(m_ShiftedMap, pszKeyName, pszUtf8);
}

void DebugKeyboard::AddKeyMapping(CharMap& map, const char* pszKeyName, const char* pszUtf8) {
  if (!m_pSource || !pszUtf8) return;
  uint32_t uIndex = 0;
  if (FAILED(m_pSource->FindActionByName(pszKeyName, &uIndex))) return;
  const size_t uBytes = std::strlen(pszUtf8);
  if (uBytes >= 4) {
    QEB_ASSERT(false && "Char - Utf8 < 4");
    return;
  }
  uint32_t uPacked = 0;
  for (size_t i = 0; i < uBytes; ++i)
    uPacked |= static_cast<uint32_t>(static_cast<uint8_t>(pszUtf8[i])) << (8 * i);
  map[uIndex] = uPacked;
}

bool DebugKeyboard::AddCharacter(uint32_t uIndex) {
  // Shift picks the shifted character; Caps Lock alone does so only for the
  // keys it changes in the layout (letters), so digits and punctuation stay.
  const bool bShifted = m_bShift || (m_bCaps && m_CapsKeys.count(uIndex) != 0);
  const CharMap& map = bShifted ? m_ShiftedMap : m_NormalMap;
  const auto it = map.find(uIndex);
  if (it == map.end() || it->second < 32) return false;
  const uint32_t uLengthBefore = m_uLength;
  for (uint32_t uValue = it->second; uValue != 0; uValue >>= 8) {
    if (m_uLength >= kMaxText) {
      m_uLength = uLengthBefore;  // the character does not fit: drop it whole
      return false;
    }
    m_aText[m_uLength++] = static_cast<char>(uValue & 0xFF);
  }
  return true;
}

void DebugKeyboard::Update() {
  if (!m_pSource) return;
  std::swap(m_Current, m_Previous);
  m_bTextChanged = false;

  InputDevice* pDevice = m_pSource->GetDevice();
  const uint32_t uDeviceCount = pDevice ? pDevice->GetActionCount() : 0;
  if (uDeviceCount > m_uCount) {
    m_uCount = uDeviceCount;
    m_Current.resize(m_uCount, 0.0f);
    m_Previous.resize(m_uCount, 0.0f);
  }
  for (uint32_t i = 0; i < m_uCount; ++i)
    m_Current[i] = i < uDeviceCount ? m_pSource->GetActionValue(i) : 0.0f;

  m_bCaps = sys::KeyboardSource::System().IsCapsLockOn();
  m_bShift = GetKeyValue("Lshift") > kDownThreshold || GetKeyValue("Rshift") > kDownThreshold;

  for (uint32_t i = 0; i < m_uCount && m_uLength < kMaxText; ++i) {
    if (!WasPressed(static_cast<int32_t>(i))) continue;
    if (AddCharacter(i)) m_bTextChanged = true;
    if (m_bRepeatEnabled) {
      m_iRepeatKey = static_cast<int32_t>(i);
      m_uRepeatTime = Now() + kRepeatDelayMs;
    }
  }

  if (m_bRepeatEnabled && m_iRepeatKey >= 0) {
    const uint32_t uKey = static_cast<uint32_t>(m_iRepeatKey);
    if (uKey >= m_uCount || !(m_Current[uKey] > kDownThreshold)) {
      m_iRepeatKey = -1;
      m_uRepeatTime = 0;
    } else {
      const uint64_t uNow = Now();
      if (uNow >= m_uRepeatTime) {
        if (AddCharacter(uKey)) {
          m_bTextChanged = true;
        } else {
          // No character (or only a control character) for the key.
          for (const char* pszCommand : kRepeatedCommandKeys) {
            if (GetKeyIndex(pszCommand) == m_iRepeatKey) {
              m_Previous[uKey] = 0.0f;  // reads as newly pressed for the rest of the frame
              break;
            }
          }
        }
        m_uRepeatTime = uNow + kRepeatIntervalMs;
      }
    }
  }
}

const char* DebugKeyboard::TakeText() {
  m_aText[m_uLength] = '\0';
  m_uLength = 0;
  return m_aText;
}

int32_t DebugKeyboard::GetKeyIndex(const char* pszName) const {
  if (!m_pSource) return -1;
  uint32_t uIndex = 0;
  return SUCCEEDED(m_pSource->FindActionByName(pszName, &uIndex)) ? static_cast<int32_t>(uIndex) : -1;
}

float DebugKeyboard::GetValue(int32_t iIndex) const {
  if (m_Current.empty() || iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_uCount) return 0.0f;
  return m_Current[iIndex];
}

float DebugKeyboard::GetKeyValue(const char* pszName) const { return GetValue(GetKeyIndex(pszName)); }

bool DebugKeyboard::WasPressed(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_uCount) return false;
  return m_Current[iIndex] > kDownThreshold && m_Previous[iIndex] < kUpThreshold;
}

bool DebugKeyboard::WasKeyPressed(const char* pszName) const { return WasPressed(GetKeyIndex(pszName)); }

bool DebugKeyboard::WasReleased(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_uCount) return false;
  return m_Current[iIndex] < kUpThreshold && m_Previous[iIndex] > kDownThreshold;
}

bool DebugKeyboard::WasKeyReleased(const char* pszName) const { return WasReleased(GetKeyIndex(pszName)); }
