// One pixel format the screen's drawing surface offers: its index among the
// platform's formats and the description the platform gives of it (colour,
// alpha, depth and stencil bits, buffering). The screen lists them; the
// render manager picks one for its window.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebObject.h"

inline constexpr GUID IID_IXPixelFormat = {0xC2BA7534, 0xCCC4, 0x4490, {0xA4, 0x06, 0x89, 0x95, 0xB2, 0xC8, 0xCC, 0xBF}};
inline constexpr GUID IID_IXOglPixelFormat = {
    0x0BB3C0FE, 0x9839, 0x42DB, {0x98, 0x19, 0xA3, 0x96, 0x06, 0xBE, 0x0B, 0x57}};

// The platform's description of a pixel format.
struct XPixelFormatDescriptor {
  // Bits of uFlags, which combine and so are tested with a mask; the two kType values below are
  // alternatives and are compared whole.
  static constexpr uint32_t kFlagDrawToWindow = 0x00000004;
  static constexpr uint32_t kFlagSupportOpenGL = 0x00000020;
  static constexpr uint32_t kFlagDoubleBuffer = 0x00000001;
  static constexpr uint8_t kTypeRgba = 0;
  static constexpr uint8_t kTypeColourIndex = 1;

  // Field order and widths follow the Windows PIXELFORMATDESCRIPTOR: 8 bytes up to the flags, 20
  // single bytes, then three 4-byte masks, 40 bytes in all with no padding. Reordering or widening
  // a field would break that match, and uSize would change with it.
  uint16_t uSize = sizeof(XPixelFormatDescriptor);
  uint16_t uVersion = 1;
  uint32_t uFlags = 0;
  uint8_t uPixelType = kTypeRgba;
  uint8_t uColourBits = 0;
  uint8_t uRedBits = 0, uRedShift = 0;
  uint8_t uGreenBits = 0, uGreenShift = 0;
  uint8_t uBlueBits = 0, uBlueShift = 0;
  uint8_t uAlphaBits = 0, uAlphaShift = 0;
  uint8_t uAccumBits = 0, uAccumRedBits = 0, uAccumGreenBits = 0, uAccumBlueBits = 0, uAccumAlphaBits = 0;
  uint8_t uDepthBits = 0;
  uint8_t uStencilBits = 0;
  uint8_t uAuxBuffers = 0;
  uint8_t uLayerType = 0;
  uint8_t uReserved = 0;
  uint32_t uLayerMask = 0, uVisibleMask = 0, uDamageMask = 0;
};

class IXPixelFormat : public IXUnknown {
 public:
  virtual bool IsRgba() = 0;
  virtual uint32_t GetBufferCount() = 0;
  virtual uint32_t GetRedBits() = 0;
  virtual uint32_t GetGreenBits() = 0;
  virtual uint32_t GetBlueBits() = 0;
  virtual uint32_t GetAlphaBits() = 0;
  virtual uint32_t GetColourBits() = 0;
  virtual uint32_t GetDepthBits() = 0;
  virtual uint32_t GetStencilBits() = 0;
};

class IXOglPixelFormat : public IXPixelFormat {
 public:
  virtual uint16_t GetIndex() = 0;
  virtual void GetDescriptor(XPixelFormatDescriptor* pOut) = 0;
};

class XOglPixelFormat : public QebObject<IXOglPixelFormat, QEB::OnHeap> {
 public:
  // Both IDs map to IXOglPixelFormat. That serves for the base ID too, because IXOglPixelFormat
  // derives from IXPixelFormat alone.
  QEB_BEGIN_INTERFACE_MAP(XOglPixelFormat)
  QEB_INTERFACE_ENTRY(IID_IXOglPixelFormat, IXOglPixelFormat)
  QEB_INTERFACE_ENTRY(IID_IXPixelFormat, IXOglPixelFormat)
  QEB_END_INTERFACE_MAP()

  XOglPixelFormat() = default;
  // Index and description are kept together.
  void Setup(uint16_t uIndex, const XPixelFormatDescriptor& rDescriptor);

  // True as well for an object that has not been through Setup, since the description defaults to
  // kTypeRgba.
  bool IsRgba() override { return m_Descriptor.uPixelType == XPixelFormatDescriptor::kTypeRgba; }
  // Only the double-buffer bit counts: flags 0x25 give 2 buffers, flags 0x24 give 1.
  uint32_t GetBufferCount() override {
    return (m_Descriptor.uFlags & XPixelFormatDescriptor::kFlagDoubleBuffer) ? 2u : 1u;
  }
  // This and the getters down to GetStencilBits widen a single stored byte, so their results lie
  // between 0 and 255.
  uint32_t GetRedBits() override { return m_Descriptor.uRedBits; }
  uint32_t GetGreenBits() override { return m_Descriptor.uGreenBits; }
  uint32_t GetBlueBits() override { return m_Descriptor.uBlueBits; }
  uint32_t GetAlphaBits() override { return m_Descriptor.uAlphaBits; }
  uint32_t GetColourBits() override { return m_Descriptor.uColourBits; }
  uint32_t GetDepthBits() override { return m_Descriptor.uDepthBits; }
  uint32_t GetStencilBits() override { return m_Descriptor.uStencilBits; }
  uint16_t GetIndex() override { return m_uIndex; }
  void GetDescriptor(XPixelFormatDescriptor* pOut) override;

 private:
  // Until Setup is called the index is 0 and the description holds its defaults, with all bit
  // counts 0.
  uint16_t m_uIndex = 0;
  XPixelFormatDescriptor m_Descriptor;
};
