/*
 * Collects host mouse events in a queue and turns them into device events, control callbacks and a
 * snapshot of buttons and relative axes. Poll drains the source into the queue and walks it twice:
 * the first pass tells the device callbacks and rewrites absolute positions in place as
 * differences, the second updates the snapshot and calls the matching registrations. The second
 * pass depends on that rewriting, so the two cannot be swapped or merged carelessly. The position
 * the differences are taken from is shared by all mice of the program.
 */
#include "qeb/xinput/XMouseDeviceDx.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xinput/QebInputUnit.h"
#include "sys/input/SysMouseSource.h"

static const QebClassInfo s_XMouseDeviceDxInfo = {
    "XMouseDeviceDx", 0,      sizeof(XMouseDeviceDx), &CLSID_XMouseDeviceDx, &g_QebInputUnit, 0, 0, 0,
    nullptr,          nullptr};
QebClass XMouseDeviceDx::c_class(&s_XMouseDeviceDxInfo, &XMouseDeviceDx::c_class,
                                 &QebCreateTracked<XMouseDeviceDx>, kCategoryObject, nullptr);

namespace {

// The previous absolute pointer position, shared by every mouse of the
// program (absolute events are turned into differences from it).
float s_fPreviousX = 0.0f;
float s_fPreviousY = 0.0f;

// Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The first test is written as a
// negation so that NaN, which fails every comparison, enters it and becomes 0.
int32_t Truncate(float f) {
  // Values beyond the 32-bit range are clamped rather than undefined.
  if (!(f > -2147483648.0f)) return f != f ? 0 : INT32_MIN;
  // As a float this limit rounds up to 2147483648, and the largest float below it still fits, so
  // the cast is reached only with values in range.
  if (f >= 2147483647.0f) return INT32_MAX;
  return static_cast<int32_t>(f);
}

}  // namespace

// After this the next absolute event, from whichever mouse, yields its whole position as its
// difference.
void XMouseDeviceDx::ResetPreviousPosition() {
  s_fPreviousX = 0.0f;
  s_fPreviousY = 0.0f;
}

HRESULT XMouseDeviceDx::Init(sys::MouseSource* pSource, uint32_t uDeviceIndex, const GUID& instance) {
  m_pSource = pSource;
  m_uDeviceIndex = uDeviceIndex;
  m_Instance = instance;
  return CreateDevice();
}

HRESULT XMouseDeviceDx::CreateDevice() {
  if (!m_pSource) return E_FAIL;
  m_State.Resize(sys::MouseSource::kButtonCount, 0, sys::MouseSource::kAxisCount, 0);
  const uint32_t uMask = m_pSource->GetButtonMask();
  // Bit i of the mask is button i: a mask of 5 starts with buttons 0 and 2 down. No callback is
  // told.
  for (uint32_t i = 0; i < m_State.m_Buttons.size(); ++i) m_State.m_Buttons[i] = (uMask >> i) & 1u;
  for (int32_t& r : m_State.m_RelativeAxes) r = 0;
  m_bCreated = true;
  return 0;
}

bool XMouseDeviceDx::IsAttached() { return m_pSource && m_pSource->IsAttached(); }

// Once 4096 events wait, further ones are dropped and the result is still 0.
HRESULT XMouseDeviceDx::PushMouseEvent(int32_t iCode, bool bState, bool bMotion, float fX, float fY) {
  // Bounded like the host queue: a stalled poll cannot grow it without end.
  if (m_Queue.size() < 4096)
    m_Queue.push_back(
        HostEvent{fX, fY, iCode, bState ? uint8_t(1) : uint8_t(0), bMotion ? uint8_t(1) : uint8_t(0)});
  return 0;
}

HRESULT XMouseDeviceDx::Poll(IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  if (!m_bCreated) return CreateDevice();
  ChangeStatus(kInputStatusReady);

  if (m_pSource) {
    // Events pushed directly since the last poll are already queued and so come before the drained
    // ones.
    std::vector<sys::HostMouseEvent> hostEvents;
    m_pSource->Drain(hostEvents);
    for (const auto& e : hostEvents) PushMouseEvent(e.iCode, e.bState, e.bMotion, e.fX, e.fY);
  }

  // First pass: one device event per queued host event.
  uint32_t uWheelEvents = 0;
  for (HostEvent& e : m_Queue) {
    QebInputValue value{};
    // The meaning of iCode depends on bMotion: 2 is the wheel for a motion event but the third
    // button for a button event.
    if (!e.bMotion) {
      value.bValue = e.bState;
      NotifyDeviceCallbacks(MakeEvent(kInputControlButton, static_cast<uint32_t>(e.iCode), value));
    } else if (e.iCode == kMotionWheel) {
      // With five wheel events in one poll, device callbacks hear of two; all five stay in the
      // queue and reach the second pass.
      if (uWheelEvents < kWheelEventsPerPoll) {
        value.iValue = Truncate(e.fY);
        NotifyDeviceCallbacks(MakeEvent(kInputControlRelativeAxis, 2, value));
      }
      ++uWheelEvents;
    } else if (e.iCode == kMotionRelative) {
      value.iValue = Truncate(e.fX);
      NotifyDeviceCallbacks(MakeEvent(kInputControlRelativeAxis, 0, value));
      value.iValue = Truncate(e.fY);
      NotifyDeviceCallbacks(MakeEvent(kInputControlRelativeAxis, 1, value));
    } else {
      // Device callbacks get the absolute position, with x in the value and y in fY. The event is
      // then overwritten with its difference for the second pass: after (100, 50), a move to (110,
      // 45) leaves (10, -5).
      value.fValue = e.fX;
      DeviceEvent event = MakeEvent(kInputEventPointer, 0, value);
      event.fY = e.fY;
      NotifyDeviceCallbacks(event);
      const float fX = e.fX, fY = e.fY;
      e.fX = fX - s_fPreviousX;
      e.fY = fY - s_fPreviousY;
      s_fPreviousX = fX;
      s_fPreviousY = fY;
    }
  }

  // Axes return to 0 only on a poll without any event. An axis already at 0 is skipped, so the
  // return is told once, and to the device callbacks alone.
  if (m_Queue.empty()) {
    for (uint32_t n = 0; n < m_State.m_RelativeAxes.size(); ++n) {
      if (m_State.m_RelativeAxes[n] == 0) continue;
      m_State.m_RelativeAxes[n] = 0;
      QebInputValue value{};
      NotifyDeviceCallbacks(MakeEvent(kInputControlRelativeAxis, n, value));
    }
  }

  // Second pass: the snapshot and the control registrations.
  for (const HostEvent& e : m_Queue) {
    const bool bWheel = e.bMotion && e.iCode == kMotionWheel;
    if (e.bMotion) {
      if (bWheel) {
        if (m_State.m_RelativeAxes.size() > 2) m_State.m_RelativeAxes[2] = Truncate(e.fX);
      } else if (m_State.m_RelativeAxes.size() > 1) {
        // Values are assigned, not summed: after moves of 3 and 5 in one poll the snapshot holds
        // 5, while a registration for the axis is called for both.
        m_State.m_RelativeAxes[0] = Truncate(e.fX);
        m_State.m_RelativeAxes[1] = Truncate(e.fY);
      }
    } else {
      const int32_t iButtonIndex = e.iCode;
      QEB_ASSERT(iButtonIndex >= kXM_BUTTON1);
      QEB_ASSERT(iButtonIndex <= kXM_BUTTON8);
      QEB_ASSERT((int32_t)m_State.m_Buttons.size() > iButtonIndex);
      // This test keeps a button code outside the snapshot from writing past its end.
      if (iButtonIndex >= 0 && static_cast<size_t>(iButtonIndex) < m_State.m_Buttons.size())
        m_State.m_Buttons[iButtonIndex] = e.bState;
    }
    // A motion event can match registrations for axis 0 and for axis 1, each getting its own
    // component, whereas a button event matches by number.
    for (size_t r = 0; r < m_ControlCallbacks.size(); ++r) {
      ControlRegistration& reg = m_ControlCallbacks[r];
      QebInputValue value{};
      bool bCall = false;
      if (reg.binding.uControlKind == kInputControlButton) {
        if (!e.bMotion && reg.binding.uControlNumber == static_cast<uint32_t>(e.iCode)) {
          value.bValue = e.bState;
          bCall = true;
        }
      } else if (reg.binding.uControlKind == kInputControlRelativeAxis) {
        if (bWheel && reg.binding.uControlNumber == 2) {
          value.iValue = Truncate(e.fX);
          bCall = true;
        } else if (e.bMotion && !bWheel && reg.binding.uControlNumber == 0) {
          value.iValue = Truncate(e.fX);
          bCall = true;
        } else if (e.bMotion && !bWheel && reg.binding.uControlNumber == 1) {
          value.iValue = Truncate(e.fY);
          bCall = true;
        }
      } else {
        QEB_ASSERT(false);
        // A registration of any other kind ends the poll. Emptying the queue keeps the next poll
        // from telling the same events again, and *ppState stays null.
        m_Queue.clear();
        return E_FAIL;
      }
      if (bCall) {
        reg.binding.value = value;
        if (reg.pfnCallback) reg.pfnCallback(this, &m_ControlCallbacks[r].binding);
      }
    }
  }
  m_Queue.clear();
  if (ppState) *ppState = &m_State;
  return 0;
}

HRESULT XMouseDeviceDx::AddControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return AddRegistration(pfnCallback, binding, kInputDeviceMouse);
}

HRESULT XMouseDeviceDx::RemoveControlCallback(QebControlCallback pfnCallback, const ControlBinding& binding) {
  return RemoveRegistration(pfnCallback, binding, kInputDeviceMouse);
}

HRESULT XMouseDeviceDx::GetControlName(uint32_t uControlKind, uint32_t uNumber, XString* pName) {
  if (!pName) return E_POINTER;
  static const char* const kAxisNames[] = {"X-axis", "Y-axis", "Wheel"};
  if (uControlKind == kInputControlButton && uNumber < m_State.m_Buttons.size()) {
    // Numbers are zero-based, so kXM_BUTTON1 is named "Button 0".
    pName->Format("Button %u", uNumber);
    return 0;
  }
  if (uControlKind == kInputControlRelativeAxis && uNumber < 3) {
    *pName = kAxisNames[uNumber];
    return 0;
  }
  return FormatGenericControlName(uControlKind, uNumber, pName);
}

HRESULT XMouseDeviceDx::GetDeviceName(XString* pName) {
  if (!pName) return E_POINTER;
  *pName = "Mouse";
  return 0;
}

HRESULT XMouseDeviceDx::ResetState() {
  ChangeStatus(kInputStatusLost);
  m_State.Reset(this, m_uDeviceIndex, kInputDeviceMouse, m_ControlCallbacks, m_DeviceCallbacks);
  return 0;
}
