// The TGA image reader: decodes a TGA file with the back-end's TGA reader
// and turns the picture into an engine image (24-bit colour, 32-bit colour,
// 8-bit indexed with a palette, or 8-bit grey as alpha).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXStream;
class XImage;
struct TgaImage;

inline constexpr GUID CLSID_XTgaLoader = {
    0x1E0582C0, 0x0E91, 0x48B5, {0xBA, 0xB3, 0xBD, 0x04, 0x7A, 0x93, 0x10, 0xFC}};
inline constexpr GUID IID_IXImageReader = {
    0x1B24593C, 0xEFA8, 0x423B, {0x9D, 0x87, 0x57, 0xC8, 0x00, 0x8F, 0x65, 0x98}};

class IXImageReader : public IXTypedObject {
 public:
  // Reads the stream as a picture into the image: 0, or negative with the
  // image unchanged.
  virtual HRESULT ReadImage(IXStream* pStream, XImage* pImage) = 0;
  // The same, then releases the caller's stream reference and clears it.
  virtual HRESULT ReadImageAndRelease(IXStream** ppStream, XImage* pImage) = 0;
  virtual QebClass* GetReaderClass() = 0;
  // Converts a decoded picture (and frees it when it has taken it).
  virtual HRESULT ConvertImage(TgaImage* pPicture, XImage* pImage) = 0;
};

class XTgaLoader : public QebObject<IXImageReader, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XTgaLoader)
  QEB_BEGIN_INTERFACE_MAP(XTgaLoader)
  QEB_INTERFACE_ENTRY(IID_IXImageReader, IXImageReader)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXImageReader)
  QEB_END_INTERFACE_MAP()

 public:
  XTgaLoader() = default;
  ~XTgaLoader() override = default;

  HRESULT ReadImage(IXStream* pStream, XImage* pImage) override;
  HRESULT ReadImageAndRelease(IXStream** ppStream, XImage* pImage) override;
  QebClass* GetReaderClass() override { return &c_class; }
  HRESULT ConvertImage(TgaImage* pPicture, XImage* pImage) override;

  // A TGA file's bytes in memory read through a static stream.
  HRESULT ReadImageFromMemory(const uint8_t* pData, uint32_t uSize, XImage* pImage);

 private:
  [[maybe_unused]] uint8_t m_bAnalyseAlpha = 0;  // never set: opaque 32-bit pictures stay 32-bit
};
