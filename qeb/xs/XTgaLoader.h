// The TGA picture reader: fills an engine image from a TGA file.
//
// Reads uncompressed and run-length encoded true-colour (24 and 32 bits)
// and grey (8 bits, and 16 bits of grey with alpha) pictures, either origin
// and either direction. The image comes out top row first, left to right,
// with its bytes in R, G, B (, A) order: 24-bit pictures and grey become
// RGB images (format 0), 32-bit pictures and grey with alpha RGBA images
// (format 1). Colour-mapped and 16-bit true-colour pictures are refused.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXStream;
class XImage;

inline constexpr GUID CLSID_XTgaLoader = {
    0x1E0582C0, 0x0E91, 0x48B5, {0xBA, 0xB3, 0xBD, 0x04, 0x7A, 0x93, 0x10, 0xFC}};
inline constexpr GUID IID_IXTgaLoader = {
    0x5B7E2C41, 0x93A6, 0x4F0D, {0x8E, 0x21, 0x6C, 0x3F, 0x90, 0xD4, 0x1A, 0x57}};

class IXTgaLoader : public IXTypedObject {
 public:
  // Reads the rest of the stream as a TGA file into the image; negative
  // (the image untouched) when the stream cannot be read or is no picture
  // this reader knows.
  virtual HRESULT Load(IXStream* pStream, XImage* pImage) = 0;
  // The same from the file's bytes in memory.
  virtual HRESULT LoadFromMemory(const uint8_t* pData, uint32_t uSize, XImage* pImage) = 0;
};

class XTgaLoader : public QebObject<IXTgaLoader, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XTgaLoader)
  QEB_BEGIN_INTERFACE_MAP(XTgaLoader)
  QEB_INTERFACE_ENTRY(IID_IXTgaLoader, IXTgaLoader)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTgaLoader)
  QEB_END_INTERFACE_MAP()

 public:
  // Longest edge accepted, and the largest file a stream may hand over.
  static constexpr uint32_t kMaxEdge = 16384;
  static constexpr uint32_t kMaxFileSize = 256u << 20;

  XTgaLoader() = default;
  ~XTgaLoader() override = default;

  HRESULT Load(IXStream* pStream, XImage* pImage) override;
  HRESULT LoadFromMemory(const uint8_t* pData, uint32_t uSize, XImage* pImage) override;

  // The decoder itself, usable without an engine object.
  static HRESULT Decode(const uint8_t* pData, uint32_t uSize, XImage& rImage);
};
