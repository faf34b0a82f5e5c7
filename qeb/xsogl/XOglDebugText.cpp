/*
 * Gathers text in a memory stream under one shared lock and turns it into lines of screen text
 * when it is flushed. Build must have succeeded before Flush does anything; until then text just
 * collects. Printf, Write, the writer stream and the block calls end in Append, which expects the
 * lock to be held. Flush runs Layout, which parses and empties the buffer, and then applies the
 * draw action to the shape.
 */
#include "qeb/xsogl/XOglDebugText.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XDrawAction.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"

namespace {

// Guards the buffers of every overlay (writers on other threads, the
// layout on the render thread). Re-entrant: a block holds it while its text
// is appended.
std::recursive_mutex& BufferLock() {
  static std::recursive_mutex s_Lock;
  return s_Lock;
}

constexpr uint8_t kMarker = 0x40;
constexpr uint8_t kBlockStart = 0x40;
constexpr uint8_t kBlockEnd = 0x3A;
// The three marker bytes and two floats: 3 + 2 * 4 = 11.
constexpr uint32_t kBlockStartBytes = 3 + 2 * sizeof(float);

// Space and bytes from 0x80 up count as printable, so a line of one space still moves the layout
// down, while a lone tab does not.
bool IsPrintable(uint8_t c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

// The writer's stream: appends to its overlay under the buffers' lock, so
// that text written through it never meets a layout half-way.
class XOglDebugTextStream : public QebObject<IXSequentialStream, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XOglDebugTextStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXSequentialStream)
  QEB_END_INTERFACE_MAP()

 public:
  // The overlay owns this stream and is held by plain pointer, so whoever keeps a further
  // reference must stop writing before the overlay is destroyed.
  explicit XOglDebugTextStream(XOglDebugText* pOwner) : m_pOwner(pOwner) {}
  HRESULT Read(void*, uint32_t, uint32_t* puRead) override {
    if (puRead) *puRead = 0;
    return E_NOTIMPL;
  }
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override {
    // The count is cleared first, so that a refused call reports 0; null data with size 0 passes
    // and appends nothing.
    if (puWritten) *puWritten = 0;
    if (!pData && uSize != 0) return E_POINTER;
    m_pOwner->Write(pData, uSize);
    if (puWritten) *puWritten = uSize;
    return 0;
  }

 private:
  XOglDebugText* m_pOwner;
};

namespace {

template <class T>
void AppendTo(XContainer* pOwner, uint32_t uOffset, T* pObject) {
  if (pObject) XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pObject));
}

}  // namespace

XOglDebugText::XOglDebugText() {
  m_pWriterStream = new XOglDebugTextStream(this);
  m_pWriterStream->AddRef();
  m_pBuffer = QebCreateMemoryStream(false);
  if (m_pBuffer) {
    // Room for a frame's worth of lines at once, then empty.
    m_pBuffer->SetSize(kInitialCapacity);
    m_pBuffer->SetSize(0);
    m_pBuffer->Seek(0, XSTREAM_SEEK_SET, nullptr);
  }
}

XOglDebugText::~XOglDebugText() {
  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  for (XContainer* p : {static_cast<XContainer*>(m_pShape), static_cast<XContainer*>(m_pText),
                        static_cast<XContainer*>(m_pFont)})
    if (p) p->Release();
  if (m_pBuffer) m_pBuffer->Release();
  m_pWriterStream->Release();
}

// Members change at the very end, so a failed call leaves an earlier shape in place. The image,
// map, font, text and shape are required; the five attributes are not, and one that cannot be made
// is left out.
HRESULT XOglDebugText::Build(const char* pszFontImage) {
  XResourceManager* pResources = XResourceManager::GetInstance();
  XImage* pImage = nullptr;
  if (!pszFontImage || !pResources || FAILED(pResources->GetImage(pszFontImage, &pImage)) || !pImage) {
    if (pImage) pImage->Release();
    return E_FAIL;
  }
  auto* pShape = XSNewContainer<XPsShape>();
  auto* pText = XSNewContainer<XScreenText>();
  auto* pFont = XSNewContainer<XTexFont>();
  auto* pMap = XSNewContainer<XOglTextureMap>();
  if (!pShape || !pText || !pFont || !pMap) {
    for (XContainer* p : {static_cast<XContainer*>(pShape), static_cast<XContainer*>(pText),
                          static_cast<XContainer*>(pFont), static_cast<XContainer*>(pMap)})
      if (p) p->Release();
    pImage->Release();
    return E_OUTOFMEMORY;
  }
  // The font: one texture with the font's image, drawn over everything,
  // blended by its alpha and cut where the alpha is all but clear.
  pMap->m_Texture = pImage;  // the map takes the image's reference
  AppendTo(pFont, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages), pMap);
  // The font's list now keeps the map, and the map keeps the image, so pImage can still be read
  // for the glyph table below.
  pMap->Release();
  auto* pDepth = XSNewContainer<XDepthTest>();
  auto* pLighting = XSNewContainer<XLightingEnable>();
  auto* pAlpha = XSNewContainer<XAlphaTest>();
  auto* pBlend = XSNewContainer<XBlendModeGL>();
  auto* pCull = XSNewContainer<XCullFace>();
  if (pDepth) {
    pDepth->SetCompareFunction(kCompareFunctionAlways);
    pDepth->SetEnable(true);
  }
  if (pLighting) pLighting->SetEnable(false);
  if (pAlpha) {
    pAlpha->SetCompareFunction(kCompareFunctionGreater);
    // On an 8-bit alpha 0.05 is 12.75: 12 is cut, 13 is drawn.
    pAlpha->SetRefValue(0.05f);
    pAlpha->SetEnable(true);
  }
  if (pBlend) {
    pBlend->SetSourceFactor(kBlendFactorSrcAlpha);
    pBlend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  }
  if (pCull) pCull->SetCullMode(kCullModeOff);
  for (XAttribute* p : {static_cast<XAttribute*>(pDepth), static_cast<XAttribute*>(pLighting),
                        static_cast<XAttribute*>(pAlpha), static_cast<XAttribute*>(pBlend),
                        static_cast<XAttribute*>(pCull)}) {
    if (!p) continue;
    AppendTo(pFont, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes), p);
    p->Release();
  }

  // The glyph table: cells of 16 x 16 pixels, row by row from the top of
  // the image (texture v runs up), each row left to right.
  const uint32_t uWidth = pImage->m_Width > 0 ? static_cast<uint32_t>(pImage->m_Width) : 0u;
  const uint32_t uHeight = pImage->m_Height > 0 ? static_cast<uint32_t>(pImage->m_Height) : 0u;
  // Whole cells count: a 256 x 256 image gives 16 x 16 = 256 of them, a width of 250 gives 15
  // columns, and an image under 16 pixels either way gives none.
  const uint32_t uColumns = uWidth / kCellPixels, uRows = uHeight / kCellPixels;
  const uint32_t uCells = uColumns * uRows;
  auto* pCoords = reinterpret_cast<XCoord2f*>(XMFImpl::Resize(&pFont->m_CharCoords, uCells, sizeof(XCoord2f), 0));
  auto* pSizes = reinterpret_cast<XVector2f*>(XMFImpl::Resize(&pFont->m_CharSizes, uCells, sizeof(XVector2f), 0));
  // uCells above 0 means both sides are at least 16, so the divisions below cannot meet a zero.
  if (uCells != 0 && pCoords && pSizes) {
    const float fCellU = static_cast<float>(kCellPixels) / static_cast<float>(uWidth);
    const float fCellV = static_cast<float>(kCellPixels) / static_cast<float>(uHeight);
    uint32_t k = 0;
    for (uint32_t r = 0; r < uRows; ++r) {
      // The lower edge of the row: with a height of 256, row 0 gives 1 - 1/16 = 0.9375 and row 15
      // gives 0.
      const float v = 1.0f - static_cast<float>(r + 1) * fCellV;
      for (uint32_t c = 0; c < uColumns; ++c, ++k) {
        pCoords[k] = XCoord2f{static_cast<float>(c) * fCellU, v};
        pSizes[k] = XVector2f{fCellU, fCellV};
      }
    }
  }

  pShape->m_Name = "Debug Text";
  // Each pointer stored in another object needs its own reference. The ones from creation pass to
  // the members below, so the font ends with three holders: the text, the shape and this overlay.
  pFont->AddRef();
  pText->m_pFont = pFont;
  pText->AddRef();
  pShape->m_pGeometry = pText;
  pFont->AddRef();
  pShape->m_pShader = pFont;

  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  for (XContainer* p : {static_cast<XContainer*>(m_pShape), static_cast<XContainer*>(m_pText),
                        static_cast<XContainer*>(m_pFont)})
    if (p) p->Release();
  m_pShape = pShape;
  m_pText = pText;
  m_pFont = pFont;
  return 0;
}

void XOglDebugText::SetPosition(float x, float y) {
  m_fBaseX = x;
  m_fBaseY = y;
}

// The lock must be held by the caller. Without a buffer the text is dropped.
void XOglDebugText::Append(const void* pData, uint32_t uLength) {
  if (!m_pBuffer || uLength == 0) return;
  uint32_t uWritten = 0;
  m_pBuffer->Write(pData, uLength, &uWritten);
}

// The lock is still held on return, so the same thread has to call EndBlock, and other writers
// wait until then. Printf and Write may be called in between because the lock is re-entrant.
void XOglDebugText::BeginBlock(float x, float y) {
  BufferLock().lock();
  uint8_t aStart[kBlockStartBytes] = {0, kMarker, kBlockStart};
  std::memcpy(aStart + 3, &x, sizeof(float));
  std::memcpy(aStart + 3 + sizeof(float), &y, sizeof(float));
  Append(aStart, kBlockStartBytes);
}

// The leading NUL also closes the block's last line, which therefore needs no line feed.
void XOglDebugText::EndBlock() {
  const uint8_t aEnd[3] = {0, kMarker, kBlockEnd};
  Append(aEnd, 3);
  BufferLock().unlock();
}

void XOglDebugText::Printf(const char* pszFormat, ...) {
  if (!pszFormat) return;
  char szText[kPrintfBufferSize];
  va_list args;
  va_start(args, pszFormat);
  // A text too long for the buffer is kept cut, as the formatter leaves it.
  QebVsnprintf(szText, static_cast<int>(sizeof(szText)), pszFormat, args);
  va_end(args);
  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  // The terminating NUL is left out, so that successive calls continue one line until a line feed
  // comes.
  Append(szText, static_cast<uint32_t>(std::strlen(szText)));
}

void XOglDebugText::Write(const void* pData, uint32_t uLength) {
  if (!pData) return;
  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  Append(pData, uLength);
}

IXSequentialStream* XOglDebugText::GetStream() const { return m_pWriterStream; }

uint32_t XOglDebugText::GetBufferedBytes() const {
  XStreamStats stats;
  return m_pBuffer && SUCCEEDED(m_pBuffer->Stat(&stats)) ? stats.uSize : 0u;
}

void XOglDebugText::Layout() {
  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  if (!m_pText) return;
  m_pText->Clear();
  XStreamBuffer buffer;
  const uint32_t n = GetBufferedBytes();
  const uint8_t* pData = (n != 0 && m_pBuffer && SUCCEEDED(m_pBuffer->GetBuffer(&buffer))) ? buffer.pData : nullptr;
  float x = m_fBaseX, y = m_fBaseY;
  // The free position, to which a block's end returns. From a base of (10, 20), a free line "A"
  // moves it to (10, 32) at the default height; a block at (100, 50) moves y alone, and its end
  // goes back to (10, 32).
  float fBaseX = m_fBaseX, fBaseY = m_fBaseY;
  bool bInBlock = false;
  const auto uFontSize = static_cast<uint16_t>(std::min<float>(static_cast<float>(m_uLineHeight) * m_fScale, 65535.0f));
  const XColor4f white{1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t uStart = 0;
  // Closes the segment [uStart, uEnd): a line of the screen text when it
  // holds anything; a line with something printable moves down, and outside
  // a block the base moves with it.
  auto closeSegment = [&](uint32_t uEnd) {
    // Two line feeds in a row leave an empty segment, which takes no room.
    if (uEnd > uStart) {
      m_pText->AddText(XString(reinterpret_cast<const char*>(pData + uStart), uEnd - uStart), XCoord2f{x, y},
                       uFontSize, white);
      bool bPrintable = false;
      for (uint32_t i = uStart; i < uEnd && !bPrintable; ++i) bPrintable = IsPrintable(pData[i]);
      if (bPrintable) {
        y += static_cast<float>(m_uLineHeight);
        if (!bInBlock) {
          fBaseX = x;
          fBaseY = y;
        }
      }
    }
  };
  uint32_t i = 0;
  while (pData && i < n) {
    const uint8_t c = pData[i];
    if (c != 10 && c != 0) {
      ++i;
      continue;
    }
    closeSegment(i);
    ++i;
    if (c == 0 && i + 1 < n && pData[i] == kMarker && pData[i + 1] == kBlockStart) {
      // i is one past the NUL, so the start began at i - 1 and needs 11 bytes from there. The
      // coordinates are stepped over whole, since their bytes may happen to be 0 or 10.
      if (i - 1 + kBlockStartBytes > n) {
        // A block start cut short: nothing of it can be placed.
        i = n;
      } else {
        std::memcpy(&x, pData + i + 2, sizeof(float));
        std::memcpy(&y, pData + i + 2 + sizeof(float), sizeof(float));
        bInBlock = true;
        i += kBlockStartBytes - 1;
      }
    } else if (c == 0 && i + 1 < n && pData[i] == kMarker && pData[i + 1] == kBlockEnd) {
      x = fBaseX;
      y = fBaseY;
      bInBlock = false;
      i += 2;
    }
    uStart = i;
  }
  // Text after the last terminator is a line too.
  if (pData && uStart < n) closeSegment(n);
  if (m_pBuffer) {
    m_pBuffer->SetSize(0);
    m_pBuffer->Seek(0, XSTREAM_SEEK_SET, nullptr);
  }
  ++m_uFlushCount;
}

HRESULT XOglDebugText::Flush(XDrawAction* pDrawAction) {
  if (!m_pShape) return 0;
  // Drawing runs after Layout has given the lock back, so writers do not wait for it. With a null
  // action the text is still consumed.
  Layout();
  return pDrawAction ? pDrawAction->Apply(m_pShape) : 0;
}

void XOglDebugText::Clear() {
  const std::lock_guard<std::recursive_mutex> lock(BufferLock());
  if (m_pText) m_pText->Clear();
  if (m_pBuffer) {
    m_pBuffer->SetSize(0);
    m_pBuffer->Seek(0, XSTREAM_SEEK_SET, nullptr);
  }
}
