// InputSource: a named source of action values over one InputDevice (the
// source "Keyboard" holds one float per key action: 0 up, 1 down), with the
// status slot that the source's state changes fill and the input binder and
// the input map read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;

class InputSource {
 public:
  InputSource(const char* pszName, InputDevice* pDevice);
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  const char* GetName() const { return m_sName.c_str(); }
  InputDevice* GetDevice() const { return m_pDevice.Get(); }

  // The current value of an action index (0 out of range).
  float GetActionValue(uint32_t uIndex) const;
  // Sets it (what the raw input translation does as input arrives).
  void SetActionValue(uint32_t uIndex, float fValue);

  // The device's code of the named action, then the index of that code;
  // E_FAIL when the name is not an action.
  HRESULT FindActionIndex(const char* pszName, uint32_t* pIndex) const;
  // The index of the action with a code; E_FAIL when none.
  HRESULT FindActionIndexByCode(uint32_t uCode, uint32_t* pIndex) const;

  // Status slot.
  void SetActive(bool bActive);
  void SetPendingCode(int32_t iCode);
  // Whether a status was pending; hands out the active flag, the changed
  // flag and the code, then clears pending, changed and the code (-1).
  bool TakeStatus(bool* pActive, bool* pChanged, int32_t* pCode);

 private:
  ~InputSource();

  std::string m_sName;
  QebPtr<InputDevice> m_pDevice;
  std::vector<float> m_Values;
  uint32_t m_uRefs = 0;
  bool m_bStatusPending = false;
  bool m_bActive = false;
  bool m_bChanged = false;
  bool m_bCodeSet = false;
  int32_t m_iCode = -1;
};
