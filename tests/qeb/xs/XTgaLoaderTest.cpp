/*
 * Feeds small TGA files, built in memory, through the loader and checks the image it fills. Each
 * test owns one loader and one target image, and repeated reads reuse that image, so a later read
 * has to replace what an earlier one left. The failure test depends on this reuse: it loads a good
 * picture first and then compares the image bytes after each rejected input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XTgaLoader.h"
#include "tests/qeb/xs/XSTestSupport.h"
#include "tests/qeb/xsogl/TgaTestFiles.h"

namespace {

using tgatest::Bytes;

struct XTgaLoaderTestObjects {
  XTgaLoaderTestObjects() : pImage(xstest::New<XImage>()) {
    xstest::StartSceneLibrary();
    pLoader = static_cast<XTgaLoader*>(XTgaLoader::c_class.CreateInstance());
    pLoader->AddRef();
  }
  // Drops the reference taken in the constructor. The body runs before the members are destroyed,
  // so the loader lets go while the image still exists.
  ~XTgaLoaderTestObjects() { pLoader->Release(); }
  // Taking the file by value gives the loader a writable buffer that lives until the call returns,
  // even when the caller passes a temporary.
  HRESULT Read(Bytes file) {
    return pLoader->ReadImageFromMemory(file.data(), static_cast<uint32_t>(file.size()), pImage.get());
  }
  Bytes Data() const { return Bytes(pImage->GetData(), pImage->GetData() + pImage->GetDataSize()); }
  XImageRef pImage;
  XTgaLoader* pLoader = nullptr;
};

TEST(XTgaLoaderTest, PicturesBecomeImagesByTheirLayout) {
  XTgaLoaderTestObjects o;
  tgatest::Header h;
  h.uWidth = 2;
  // GL_BGR: red and blue swapped, alpha kind 1 whatever the flags were.
  o.pImage->m_Flags = 0xF0;
  ASSERT_EQ(o.Read(tgatest::File(h, {}, {1, 2, 3, 4, 5, 6})), 0);
  EXPECT_EQ(o.pImage->m_Format, XImage::kImageFormat_R8G8B8);
  // The whole flag word is replaced: nothing of 0xF0 survives, and kind 1 is stored one bit up, as
  // 2.
  EXPECT_EQ(o.pImage->m_Flags, 2);
  EXPECT_EQ(o.pImage->m_Width, 2);
  EXPECT_EQ(o.pImage->m_MipLevels, 1);
  EXPECT_EQ(o.Data(), (Bytes{3, 2, 1, 6, 5, 4}));

  // It saves as an object file and reads back equal.
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    const std::vector<uint8_t> file = xstest::WriteFile(eFormat, o.pImage.get());
    IXSerializable* pRead = xstest::ReadFile(eFormat, file);
    ASSERT_NE(pRead, nullptr);
    EXPECT_TRUE(xstest::DifferingFields(o.pImage.get(), XContainerFromUnknown(pRead)).empty());
    pRead->Release();
  }

  h.uBpp = 32;
  ASSERT_EQ(o.Read(tgatest::File(h, {}, {1, 2, 3, 4, 5, 6, 7, 8})), 0);
  EXPECT_EQ(o.pImage->m_Format, XImage::kImageFormat_A8R8G8B8);
  // Only the first three bytes of a pixel are reversed; alpha stays fourth, so 1, 2, 3, 4 becomes
  // 3, 2, 1, 4.
  EXPECT_EQ(o.Data(), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));

  h.uType = 3;
  h.uBpp = 8;
  ASSERT_EQ(o.Read(tgatest::File(h, {}, {9, 10})), 0);
  EXPECT_EQ(o.pImage->m_Format, XImage::kImageFormat_A8);
  EXPECT_EQ(o.Data(), (Bytes{9, 10}));

  // Indexed: a 256-entry R, G, B, A palette with the file's entries first.
  h.uType = 1;
  h.uMapType = 1;
  h.uMapLength = 2;
  h.uMapBits = 24;
  ASSERT_EQ(o.Read(tgatest::File(h, {10, 20, 30, 40, 50, 60}, {1, 0})), 0);
  EXPECT_EQ(o.pImage->m_Format, XImage::kImageFormat_P8);
  EXPECT_EQ(o.Data(), (Bytes{1, 0}));
  XPalette* pPalette = o.pImage->m_pPalette;
  ASSERT_NE(pPalette, nullptr);
  EXPECT_EQ(pPalette->m_IndexSize, 8);
  EXPECT_EQ(pPalette->m_Format, kPaletteFormat_R8G8B8A8);
  // 256 entries of 4 bytes, although the file supplies only two entries.
  ASSERT_EQ(pPalette->m_Data->GetElementCount(), 1024u);
  const uint8_t* pEntries = pPalette->m_Data->GetElements();
  // The index bytes are kept as they are, while the entries are swapped and widened: 10, 20, 30
  // becomes 30, 20, 10 with alpha 255.
  EXPECT_EQ(Bytes(pEntries, pEntries + 8), (Bytes{30, 20, 10, 255, 60, 50, 40, 255}));
  o.pImage->AnalyseAlpha();
  EXPECT_EQ(o.pImage->GetAlphaKind(), 0u);
}

TEST(XTgaLoaderTest, FailuresLeaveTheImageAlone) {
  XTgaLoaderTestObjects o;
  tgatest::Header h;
  ASSERT_EQ(o.Read(tgatest::File(h, {}, {1, 2, 3})), 0);
  const Bytes before = o.Data();
  {
    QebAssertCapture capture;
    // Ten bytes cannot hold even the 18-byte TGA header, so no picture is decoded.
    EXPECT_EQ(o.Read(Bytes(10, 0)), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("pImg != 0"));
  }
  EXPECT_EQ(o.Data(), before);

  // A colour map of more than 256 entries would overrun the palette.
  auto* pPicture = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
  pPicture->width = pPicture->height = 1;
  pPicture->components = 1;
  pPicture->format = kTgaGlColorIndex;
  pPicture->cmapFormat = kTgaGlRgb;
  pPicture->cmapEntries = 300;
  pPicture->cmapEntrySize = 24;
  pPicture->cmap = static_cast<uint8_t*>(std::calloc(300, 3));
  pPicture->pixels = static_cast<uint8_t*>(std::calloc(1, 1));
  {
    QebAssertCapture capture;
    EXPECT_EQ(o.pLoader->ConvertImage(pPicture, o.pImage.get()), E_FAIL);
  }
  // Still the format of the first read; a conversion that had begun to write would have left the
  // indexed format here.
  EXPECT_EQ(o.pImage->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(o.Data(), before);

  // The stream reference is given up either way.
  Bytes garbage(40, 0);
  IXStream* pStream = QebCreateStaticStream(garbage.data(), 40);
  QebAssertCapture capture;
  // The stream is passed by address so that the call can clear the caller's pointer, which it does
  // here even though the read fails.
  EXPECT_EQ(o.pLoader->ReadImageAndRelease(&pStream, o.pImage.get()), E_FAIL);
  EXPECT_EQ(pStream, nullptr);
}

TEST(XTgaLoaderTest, AnswersItsReaderInterface) {
  XTgaLoaderTestObjects o;
  void* pOut = nullptr;
  ASSERT_EQ(o.pLoader->QueryInterface(IID_IXImageReader, &pOut), 0);
  // A successful query hands out a reference of its own, which must be released apart from the
  // fixture's.
  static_cast<IXUnknown*>(pOut)->Release();
  ASSERT_EQ(o.pLoader->QueryInterface(IID_IXUnknown, &pOut), 0);
  static_cast<IXUnknown*>(pOut)->Release();
  EXPECT_EQ(o.pLoader->GetReaderClass(), &XTgaLoader::c_class);
}

}  // namespace
