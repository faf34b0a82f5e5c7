/*
 * Turns the buffered key changes of a system keyboard source into a 256-entry button snapshot and
 * into callbacks. Init binds the source and takes a first full reading; after that Poll reads what
 * changed and passes it through ApplyKey, which both stores a change and tells it. Changes may
 * wait in m_HeldBack between polls, so the code that rereads or resets the whole snapshot empties
 * that queue first. A failed read releases the held keys, marks the device lost and tries to
 * acquire the source again.
 */
#include "qeb/xinput/XKeyboardDeviceDx.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xinput/QebInputUnit.h"
#include "sys/input/SysInputResult.h"
#include "sys/input/SysKeyboardLayout.h"
#include "sys/input/SysKeyboardSource.h"

static const QebClassInfo s_XKeyboardDeviceDxInfo = {"XKeyboardDeviceDx",
                                                     0,
                                                     sizeof(XKeyboardDeviceDx),
                                                     &CLSID_XKeyboardDeviceDx,
                                                     &g_QebInputUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
QebClass XKeyboardDeviceDx::c_class(&s_XKeyboardDeviceDxInfo, &XKeyboardDeviceDx::c_class,
                                    &QebCreateTracked<XKeyboardDeviceDx>, kCategoryObject, nullptr);

// The source is borrowed: it is unacquired here but not deleted, so it has to outlive the device.
XKeyboardDeviceDx::~XKeyboardDeviceDx() {
  if (m_bCreated && m_pSource) m_pSource->Unacquire();
}

HRESULT XKeyboardDeviceDx::Init(sys::KeyboardSource* pSource, uint32_t uDeviceIndex, const GUID& instance) {
  m_pSource = pSource;
  m_uDeviceIndex = uDeviceIndex;
  m_Instance = instance;
  m_State.Resize(kKeyCount, 0, 0, 0);
  return CreateDevice();
}

HRESULT XKeyboardDeviceDx::CreateDevice() {
  if (!m_pSource) return E_FAIL;
  HRESULT hr = m_pSource->Acquire();
  if (FAILED(hr)) return hr;
  // Held changes are older than the full reading below and would overwrite it with stale values if
  // a later poll applied them.
  DropHeldBack();
  uint8_t aKeys[kKeyCount];
  hr = m_pSource->GetState(aKeys);
  if (FAILED(hr)) return hr;
  // The first reading goes straight into the snapshot: keys already down at creation are not told
  // to the callbacks.
  m_State.m_Buttons.assign(aKeys, aKeys + kKeyCount);
  m_bCreated = true;
  return 0;
}

bool XKeyboardDeviceDx::IsAttached() { return m_pSource && m_pSource->IsAttached(); }

bool XKeyboardDeviceDx::ApplyKey(uint32_t uKey, uint8_t uPressed) {
  m_State.m_Buttons[uKey] = uPressed;
  // The button is stored before this loop, so a callback that reads the state sees the new value.
  // A key can have several registrations, and each one that matches is called.
  for (size_t r = 0; r < m_ControlCallbacks.size(); ++r) {
    ControlRegistration& reg = m_ControlCallbacks[r];
    if (reg.binding.uControlKind != kInputControlButton) {
      QEB_ASSERT(false);
      return false;
    }
    if (reg.binding.uControlNumber != uKey) continue;
    reg.binding.value.uWord = 0;
    reg.binding.value.bValue = uPressed;
    if (reg.pfnCallback) reg.pfnCallback(this, &m_ControlCallbacks[r].binding);
  }
  QebInputValue value{};
  value.bValue = uPressed;
  NotifyDeviceCallbacks(MakeEvent(kInputControlButton, uKey, value));
  return true;
}

HRESULT XKeyboardDeviceDx::Poll(IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  // Until a creation has succeeded, a poll only retries it and hands out no state, even when the
  // retry works.
  if (!m_bCreated) return CreateDevice();

  sys::KeyChange aData[kBufferElements];
  uint32_t uCount = 0;
  HRESULT hr = m_pSource->Read(aData, kBufferElements, &uCount);
  if (FAILED(hr)) {
    // The keyboard is lost (the window lost the focus): its releases will
    // never come, so every key it held is let go now, as a release is told.
    DropHeldBack();
    // A key whose release was held back still counts as down in the snapshot, so this loop
    // releases it too, once.
    for (uint32_t uKey = 0; uKey < kKeyCount; ++uKey)
      if (m_State.m_Buttons[uKey] != 0 && !ApplyKey(uKey, 0)) return E_FAIL;
    ChangeStatus(kInputStatusLost);
    const HRESULT hrAcquire = m_pSource->Acquire();
    if (FAILED(hrAcquire)) return hr;
    // The source was acquired again (which empties its buffer); the read
    // that failed is still reported as failed.
    m_pSource->Read(aData, kBufferElements, &uCount);
    return hr;
  }
  ChangeStatus(kInputStatusReady);

  if (ppState) *ppState = &m_State;
  // What was held back comes first, and what this poll read waits behind it.
  const bool bHeldBefore = !m_HeldBack.empty();
  m_HeldBack.insert(m_HeldBack.end(), aData, aData + uCount);
  // With more than 200 changes waiting, bHoldBack is false: the extra wait and the stop at a short
  // tap are both skipped, and the whole queue is applied in this poll.
  const bool bHoldBack = m_HeldBack.size() <= kMostHeldBack;
  // Example: poll 1 reads Q down and Q up, applies the press and holds the release. Poll 2 stops
  // here with Q still down, and poll 3 applies the release. Changes read by poll 2 queue up behind
  // it.
  if (bHoldBack && bHeldBefore && !m_bHeldBackWaited) {
    m_bHeldBackWaited = true;
    return 0;
  }
  std::vector<sys::KeyChange> changes;
  // The swap leaves m_HeldBack empty, so that only the part cut off by the loop below goes back
  // into it.
  changes.swap(m_HeldBack);
  m_bHeldBackWaited = false;
  bool abPressedNow[kKeyCount] = {};
  for (size_t i = 0; i < changes.size(); ++i) {
    const sys::KeyChange& change = changes[i];
    if (bHoldBack && !change.bPressed && abPressedNow[change.uKey]) {
      // Everything from this release on is held, other keys included, because letting later
      // changes overtake it would break their order.
      m_HeldBack.assign(changes.begin() + static_cast<ptrdiff_t>(i), changes.end());
      break;
    }
    if (change.bPressed) abPressedNow[change.uKey] = true;
    if (!ApplyKey(change.uKey, change.bPressed ? 1 : 0)) return E_FAIL;
  }
  return 0;
}

HRESULT XKeyboardDeviceDx::AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return AddRegistration(pfnCallback, binding, kInputDeviceKeyboard);
}

HRESULT XKeyboardDeviceDx::RemoveControlCallback(QebControlCallback pfnCallback,
                                                 const ControlBinding& binding) {
  return RemoveRegistration(pfnCallback, binding, kInputDeviceKeyboard);
}

HRESULT XKeyboardDeviceDx::GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) {
  if (!pName) return E_POINTER;
  std::string sName;
  if (uControlKind == kInputControlButton && uNumber < kKeyCount) {
    if (auto pLayout = sys::KeyboardLayout::Current())
      sName = pLayout->KeyName(static_cast<uint8_t>(uNumber));
  }
  // Other control kinds, numbers from 256 up, a missing layout and a key the layout has no name
  // for all end in the generic name.
  if (sName.empty()) return FormatGenericControlName(uControlKind, uNumber, pName);
  *pName = sName.c_str();
  return 0;
}

HRESULT XKeyboardDeviceDx::GetDeviceName(XString* pName) {
  if (!pName) return E_POINTER;
  *pName = "Keyboard";
  return 0;
}

void XKeyboardDeviceDx::DropHeldBack() {
  m_HeldBack.clear();
  m_bHeldBackWaited = false;
}

HRESULT XKeyboardDeviceDx::ResetState() {
  DropHeldBack();
  ChangeStatus(kInputStatusLost);
  m_State.Reset(this, m_uDeviceIndex, kInputDeviceKeyboard, m_ControlCallbacks, m_DeviceCallbacks);
  return 0;
}

HRESULT XKeyboardDeviceDx::ClearAltKey() {
  // Only the snapshot changes; no callback hears of it. The size test covers a device whose
  // buttons have not been set up yet.
  if (m_State.m_Buttons.size() > kLeftAltKey) m_State.m_Buttons[kLeftAltKey] = 0;
  return 0;
}
