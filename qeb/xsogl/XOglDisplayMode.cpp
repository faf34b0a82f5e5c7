/*
 * Enumerates the display's modes and keeps one of them in narrow fields. EnumerateMode goes
 * through a replaceable function pointer, whose default looks the index up in a list read from the
 * X display. Setup stores a record so obtained, and GetDevMode looks it up anew by index instead
 * of rebuilding it from the fields.
 */
#include "qeb/xsogl/XOglDisplayMode.h"

#include <mutex>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/display/SysDisplayModes.h"

namespace {

bool XOglDisplayModeEnumerateX11(int32_t iModeIndex, XDevMode* pOut) {
  static std::once_flag s_Once;
  static std::vector<sys::DisplayModeRecord> s_Modes;
  // The list is read on the first call and kept for the process, so a mode added later is not
  // seen.
  std::call_once(s_Once, [] { s_Modes = sys::ListX11DisplayModes(nullptr); });
  if (iModeIndex < 0 || static_cast<size_t>(iModeIndex) >= s_Modes.size()) return false;
  const sys::DisplayModeRecord& r = s_Modes[static_cast<size_t>(iModeIndex)];
  pOut->uPelsWidth = r.uWidth;
  pOut->uPelsHeight = r.uHeight;
  pOut->uBitsPerPel = r.uBitsPerPixel;
  pOut->uDisplayFrequency = r.uRefreshHz;
  pOut->uModeNumber = r.uModeNumber;
  pOut->uDisplayFlags = r.uFlags;
  return true;
}

XOglDisplayMode::Enumerator s_pfnXOglDisplayModeEnumerator = &XOglDisplayModeEnumerateX11;

}  // namespace

void XOglDisplayMode::SetEnumerator(Enumerator pfnEnumerate) {
  s_pfnXOglDisplayModeEnumerator = pfnEnumerate ? pfnEnumerate : &XOglDisplayModeEnumerateX11;
}

bool XOglDisplayMode::EnumerateMode(int32_t iModeIndex, XDevMode* pOut) {
  return pOut != nullptr && s_pfnXOglDisplayModeEnumerator(iModeIndex, pOut);
}

// The index must be the one the record came from, since GetDevMode asks again by it. Sizes and
// rate are cut to 16 bits, the depth to 8.
void XOglDisplayMode::Setup(int32_t iModeIndex, const XDevMode& rDevMode) {
  m_iModeIndex = iModeIndex;
  m_uWidth = static_cast<uint16_t>(rDevMode.uPelsWidth);
  m_uHeight = static_cast<uint16_t>(rDevMode.uPelsHeight);
  m_uRefreshRate = static_cast<uint16_t>(rDevMode.uDisplayFrequency);
  m_uBitsPerPixel = static_cast<uint8_t>(rDevMode.uBitsPerPel);
  m_uKind = 2;
}

void XOglDisplayMode::GetSize(int32_t* piWidth, int32_t* piHeight) {
  if (piWidth) *piWidth = m_uWidth;
  if (piHeight) *piHeight = m_uHeight;
}

XDevMode* XOglDisplayMode::GetDevMode(XDevMode* pDevMode) {
  QEB_ASSERT(((pDevMode) != 0) && QebIsValidAddress((pDevMode), sizeof(XDevMode), false));
  if (pDevMode == nullptr) return nullptr;
  EnumerateMode(m_iModeIndex, pDevMode);
  return pDevMode;
}
