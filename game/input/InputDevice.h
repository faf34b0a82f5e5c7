// InputDevice: a named table of actions (name and code pairs), such as the
// device "Keyboard" whose actions are the keys by name with their key codes
// (the engine's key numbering). Names are compared without regard to case
// (ASCII only). Reference counted; sources and the input system share it.
//
// This is the part of the device the keyboard text reader and the control
// texts use; the input configuration that fills it belongs to the users and
// input layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class InputDevice {
 public:
  static constexpr uint32_t kNoCode = 0xFFFFFFFFu;

  explicit InputDevice(const char* pszName);
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  const char* GetName() const { return m_sName.c_str(); }

  // Appends an action; E_FAIL for an empty name or a name already present.
  HRESULT AddAction(const char* pszName, uint32_t uCode);

  uint32_t GetActionCount() const { return static_cast<uint32_t>(m_Actions.size()); }
  // The code and the name of action i; out of range reports
  // "m_Head + Index < m_Tail" and gives kNoCode / null.
  uint32_t GetActionCode(uint32_t uIndex) const;
  const char* GetActionName(uint32_t uIndex) const;
  // The code of a named action; E_FAIL when absent.
  HRESULT GetActionCodeByName(const char* pszName, uint32_t* pCode) const;
  // Index of the first action with a code, or of a named action; -1 when none.
  int32_t FindCodeIndex(uint32_t uCode) const;
  int32_t FindActionIndex(const char* pszName) const;
  // The key code bound to an action (the same as GetActionCodeByName).
  HRESULT GetScanCode(const char* pszAction, uint32_t* pScanCode) const;

 private:
  ~InputDevice() = default;

  struct Action {
    std::string sName;
    uint32_t uCode;
  };
  std::string m_sName;
  std::vector<Action> m_Actions;
  uint32_t m_uRefs = 0;
};
