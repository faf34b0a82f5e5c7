// InputSource: a live instance of an InputDevice holding one float per
// device action (the source "Keyboard" holds 0 or 1 per key), the
// connection state its owner sets, and a connection event record that the
// binders poll for controller connections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;

class InputSource {
 public:
  static constexpr int32_t kState_Connected = 0;
  static constexpr int32_t kState_NotConnected = 2;

  InputSource(const char* pszName, InputDevice* pDevice);
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  const char* GetName() const { return m_sName.c_str(); }
  InputDevice* GetDevice() const { return m_pDevice.Get(); }
  uint32_t GetActionCount() const { return static_cast<uint32_t>(m_Values.size()); }

  // 0 connected; anything else (2 at first) not connected. Each change of
  // the state counts (the count starts at 1).
  int32_t GetState() const { return m_iState; }
  uint32_t GetStateChangeCount() const { return m_uStateChanges; }
  void SetState(int32_t iState);
  // Stores the state and counts a change even when it is the same.
  void CountState(int32_t iState);

  // The value of an action index; out of range reports
  // "Index < m_Device->GetActionCount()" and gives 0.
  float GetActionValue(uint32_t uIndex) const;
  // The first action value that is not 0, in index order; when there is
  // none, the last value (0 with no action). Asked of the keyboard for
  // every peep each tick.
  float GetFirstNonZeroValue() const {
    float fValue = 0.0f;
    for (const float f : m_Values) {
      fValue = f;
      if (f != 0.0f) break;
    }
    return fValue;
  }
  // What the source's owner does as input arrives; out of range reports
  // "Index < GetDevice()->GetActionCount()" and stores nothing.
  void SetActionValue(uint32_t uIndex, float fValue);

  // The device's index of an action code, or of the named action's code;
  // E_FAIL when there is none.
  HRESULT FindActionByCode(uint32_t uCode, uint32_t* pIndex) const;
  HRESULT FindActionByName(const char* pszName, uint32_t* pIndex) const;

  // Connection events: a report while one is pending that differs from the
  // stored flag marks the event changed, so a connect and a disconnect
  // before a poll come out as one changed event.
  void ReportConnected(bool bConnected);
  void RecordConnectionEvent(int32_t iArgument);
  // Whether an event was pending; hands out the connected flag, the changed
  // flag and the argument, then clears pending and changed (argument -1).
  bool PollConnectionEvent(bool* pConnected, bool* pChanged, int32_t* pArgument);

 private:
  ~InputSource();

  std::string m_sName;
  QebPtr<InputDevice> m_pDevice;
  int32_t m_iState = kState_NotConnected;
  uint32_t m_uStateChanges = 1;
  std::vector<float> m_Values;
  uint32_t m_uRefs = 0;
  bool m_bConnected = false;
  bool m_bEventPending = false;
  bool m_bEventChanged = false;
  int32_t m_iEventArgument = -1;
};
