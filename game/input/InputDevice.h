// InputDevice: a named table of actions (name and code pairs), such as the
// device "Keyboard" whose actions are the keys by name with their key codes
// (the engine's key numbering). Action names are compared without regard to
// case (ASCII only); an action's index is its position in the table.
// Reference counted; sources and the input system share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

class InputDevice {
 public:
  static constexpr uint32_t kNoCode = 0xFFFFFFFFu;
  // Actions a device may hold; a data tree with more children is cut here.
  static constexpr uint32_t kMaxActions = 1024;

  explicit InputDevice(const char* pszName);
  // Named after the node, one action per child in child order; the child's
  // value is the code as an unsigned 32-bit number. A value that is not a
  // number reports "XSUCCEEDED(Result)" and gives kNoCode; repeated codes
  // report "m_Head[i].m_Code != m_Head[j].m_Code" and are kept.
  explicit InputDevice(const QebScript::Datum& rNode);
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  const char* GetName() const { return m_sName.c_str(); }

  // Appends an action (devices built in code); E_FAIL for an empty name, a
  // name already present or a full table.
  HRESULT AddAction(const char* pszName, uint32_t uCode);

  uint32_t GetActionCount() const { return static_cast<uint32_t>(m_Actions.size()); }
  // The code and the name of action i; out of range reports
  // "m_Head + Index < m_Tail" and gives kNoCode / null.
  uint32_t GetActionCode(uint32_t uIndex) const;
  const char* GetActionName(uint32_t uIndex) const;
  // 0 and the index of the first action named so (ignoring case); E_FAIL.
  HRESULT FindActionByName(const char* pszName, uint32_t* pIndex) const;
  // 0 and the code of the named action; E_FAIL when absent.
  HRESULT FindCodeByName(const char* pszName, uint32_t* pCode) const;
  // 0 and the index of the first action with the code; E_FAIL when none.
  HRESULT FindActionByCode(uint32_t uCode, uint32_t* pIndex) const;
  // 0 and the name of the first action with the code; E_FAIL when none.
  HRESULT FindNameByCode(uint32_t uCode, const char** ppszName) const;

  // The built-in devices the registry starts with.
  static InputDevice* CreateKeyboard();
  static InputDevice* CreateMouse();
  static InputDevice* CreateGamePad();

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
