// One display mode of the primary display: its index in the platform's mode
// list, size, refresh rate and colour depth. The screen lists them; the
// render manager chooses a full-screen mode among them and the front end's
// video options show them.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebObject.h"

inline constexpr GUID IID_IXDisplayMode = {0x4FC4EBB6, 0x3F60, 0x4FBF, {0xBC, 0xBC, 0x89, 0x47, 0xAC, 0x97, 0x2F, 0x02}};
inline constexpr GUID IID_IXOglDisplayMode = {
    0x1036A859, 0x7EE1, 0x4DDC, {0x82, 0xCF, 0x9C, 0x1D, 0x77, 0xAA, 0x3A, 0xFC}};

// The platform's record of a display mode.
struct XDevMode {
  uint32_t uPelsWidth = 0;
  uint32_t uPelsHeight = 0;
  uint32_t uBitsPerPel = 0;
  uint32_t uDisplayFrequency = 0;
  uint32_t uModeNumber = 0;  // the windowing system's own id of the mode
  uint32_t uDisplayFlags = 0;
};

class IXDisplayMode : public IXUnknown {
 public:
  virtual void GetSize(int32_t* piWidth, int32_t* piHeight) = 0;
  virtual uint32_t GetBitsPerPixel() = 0;
  virtual uint32_t GetRefreshRate() = 0;
  virtual uint32_t GetKind() = 0;
};

class IXOglDisplayMode : public IXDisplayMode {
 public:
  // Fills the record by enumerating the primary display's mode at this
  // mode's index, and returns it.
  virtual XDevMode* GetDevMode(XDevMode* pDevMode) = 0;
};

class XOglDisplayMode : public QebObject<IXOglDisplayMode, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XOglDisplayMode)
  QEB_INTERFACE_ENTRY(IID_IXOglDisplayMode, IXOglDisplayMode)
  QEB_INTERFACE_ENTRY(IID_IXDisplayMode, IXOglDisplayMode)
  QEB_END_INTERFACE_MAP()

  // How the primary display's mode at an index is enumerated: false when
  // there is none. The default reads the X display's list once.
  using Enumerator = bool (*)(int32_t iModeIndex, XDevMode* pOut);
  static void SetEnumerator(Enumerator pfnEnumerate);
  static bool EnumerateMode(int32_t iModeIndex, XDevMode* pOut);

  XOglDisplayMode() = default;
  // The index and the record the enumeration gave; the kind is always 2.
  void Setup(int32_t iModeIndex, const XDevMode& rDevMode);

  void GetSize(int32_t* piWidth, int32_t* piHeight) override;
  uint32_t GetBitsPerPixel() override { return m_uBitsPerPixel; }
  uint32_t GetRefreshRate() override { return m_uRefreshRate; }
  uint32_t GetKind() override { return m_uKind; }
  XDevMode* GetDevMode(XDevMode* pDevMode) override;
  int32_t GetModeIndex() const { return m_iModeIndex; }

 private:
  int32_t m_iModeIndex = 0;
  uint16_t m_uWidth = 0;
  uint16_t m_uHeight = 0;
  uint16_t m_uRefreshRate = 0;
  uint8_t m_uBitsPerPixel = 0;
  uint8_t m_uKind = 2;
};
