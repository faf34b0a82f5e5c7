// The OpenGL draw action's texture handlers: texture objects made on first
// bind, images uploaded with all their levels in the OpenGL form of their
// format, wrap, filter and anisotropy parameters, cube maps, texture units
// and texture matrices, and the texture-size view that draws every texture
// as a coded one showing which mip level is sampled.
#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XSOglUnit.h"

namespace {

struct XOglFormat {
  uint32_t uInternal;
  uint32_t uFormat;  // 0: compressed
  uint32_t uType;
  int32_t iAlignment;  // 0: left as it is
};

// The OpenGL form of an image format; false for formats that cannot be
// uploaded.
bool XOglFormatOf(int32_t iFormat, XOglFormat* pOut) {
  switch (iFormat) {
    case XImage::kImageFormat_R8G8B8:
      *pOut = {XGL_RGB8, XGL_RGB, XGL_UNSIGNED_BYTE, 1};
      return true;
    case XImage::kImageFormat_A8R8G8B8:
    case XImage::kImageFormat_X8R8G8B8:
      *pOut = {XGL_RGBA8, XGL_RGBA, XGL_UNSIGNED_BYTE, 4};
      return true;
    case XImage::kImageFormat_A1R5G5B5:
      *pOut = {XGL_RGBA, XGL_RGBA, XGL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
      return true;
    case XImage::kImageFormat_A8:
      *pOut = {XGL_ALPHA, XGL_ALPHA, XGL_UNSIGNED_BYTE, 1};
      return true;
    // One red channel, which a framebuffer takes as a colour attachment.
    case XImage::kImageFormat_R8:
      *pOut = {XGL_R8, XGL_RED, XGL_UNSIGNED_BYTE, 1};
      return true;
    case XImage::kImageFormat_DXT1:
      *pOut = {XGL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0};
      return true;
    case XImage::kImageFormat_DXT3:
      *pOut = {XGL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0};
      return true;
    case XImage::kImageFormat_DXT5:
      *pOut = {XGL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0};
      return true;
    case XImage::kImageFormat_F16RGB:
      *pOut = {XGL_RGB16F, XGL_RGB, XGL_FLOAT, 0};
      return true;
    case XImage::kImageFormat_F16RGBA:
    case XImage::kImageFormat_F16RG:
      *pOut = {XGL_RGBA16F, XGL_RGBA, XGL_FLOAT, 0};
      return true;
    case XImage::kImageFormat_D24:
    case XImage::kImageFormat_D24S8:
      *pOut = {XGL_DEPTH24_STENCIL8, XGL_DEPTH_STENCIL, XGL_UNSIGNED_INT_24_8, 0};
      return true;
    case XImage::kImageFormat_D32:
      *pOut = {XGL_DEPTH_COMPONENT, XGL_DEPTH_COMPONENT, XGL_UNSIGNED_INT, 0};
      return true;
    case XImage::kImageFormat_RG8:
      *pOut = {XGL_RG, XGL_RG, XGL_UNSIGNED_BYTE, 1};
      return true;
    // Indexed pictures go up expanded through their palette, four bytes a
    // texel (the driver has no paletted textures).
    case XImage::kImageFormat_P8:
    case XImage::kImageFormat_P4:
      *pOut = {XGL_RGBA8, XGL_RGBA, XGL_UNSIGNED_BYTE, 4};
      return true;
    default:
      return false;
  }
}

bool XOglIsPalettised(int32_t iFormat) {
  return iFormat == XImage::kImageFormat_P8 || iFormat == XImage::kImageFormat_P4;
}

// A palette's entries as red, green, blue and alpha bytes, as many as the
// image's indices can name (256 for 8-bit indices, 16 for 4-bit ones).
// Entries the palette's data does not hold are clear black. 5- and 6-bit
// channels are shifted up without repeating their high bits; formats
// without alpha are opaque.
std::vector<uint8_t> XOglPaletteColours(const XPalette& rPalette, uint32_t uEntries) {
  std::vector<uint8_t> colours(uEntries * 4u, 0);
  const uint32_t uBytes = rPalette.m_Data ? rPalette.m_Data->GetElementCount() : 0;
  const uint8_t* pData = uBytes ? rPalette.m_Data->GetElements() : nullptr;
  const bool bWide = rPalette.m_Format == kPaletteFormat_R8G8B8X8 || rPalette.m_Format == kPaletteFormat_R8G8B8A8;
  const uint32_t uEntryBytes = bWide ? 4u : 2u;
  for (uint32_t i = 0; i < uEntries && (i + 1) * uEntryBytes <= uBytes; ++i) {
    const uint8_t* e = pData + i * uEntryBytes;
    uint8_t* c = colours.data() + i * 4u;
    const uint32_t uLittle = uint32_t{e[0]} | uint32_t{e[1]} << 8;
    switch (rPalette.m_Format) {
      case kPaletteFormat_R8G8B8X8:
        c[0] = e[0], c[1] = e[1], c[2] = e[2], c[3] = 255;
        break;
      case kPaletteFormat_R8G8B8A8:
        c[0] = e[0], c[1] = e[1], c[2] = e[2], c[3] = e[3];
        break;
      case kPaletteFormat_R5G5B5:
        c[0] = static_cast<uint8_t>((uLittle & 0x1Fu) << 3);
        c[1] = static_cast<uint8_t>(((uLittle >> 5) & 0x1Fu) << 3);
        c[2] = static_cast<uint8_t>(((uLittle >> 10) & 0x1Fu) << 3);
        c[3] = 255;
        break;
      case kPaletteFormat_R5G6B5:
        c[0] = static_cast<uint8_t>((uLittle & 0x1Fu) << 3);
        c[1] = static_cast<uint8_t>(((uLittle >> 5) & 0x3Fu) << 2);
        c[2] = static_cast<uint8_t>(((uLittle >> 11) & 0x1Fu) << 3);
        c[3] = 255;
        break;
      case kPaletteFormat_NgcRGB5A3: {
        const uint32_t w = uint32_t{e[0]} << 8 | e[1];  // high byte first
        if (w & 0x8000u) {
          c[0] = static_cast<uint8_t>(((w >> 10) & 0x1Fu) << 3);
          c[1] = static_cast<uint8_t>(((w >> 5) & 0x1Fu) << 3);
          c[2] = static_cast<uint8_t>((w & 0x1Fu) << 3);
          c[3] = 255;
        } else {
          c[3] = static_cast<uint8_t>(((w >> 12) & 0x7u) << 5);
          c[0] = static_cast<uint8_t>(((w >> 8) & 0xFu) << 4);
          c[1] = static_cast<uint8_t>(((w >> 4) & 0xFu) << 4);
          c[2] = static_cast<uint8_t>((w & 0xFu) << 4);
        }
        break;
      }
      default:
        break;
    }
  }
  return colours;
}

// One level of indices (rows uStride bytes apart; 4-bit indices two a byte,
// the first texel in the high half) as four bytes a texel through the
// palette's colours. A texel whose index lies past its row reads index 0.
void XOglExpandLevel(const uint8_t* pIndices, uint64_t uLevelSize, uint32_t w, uint32_t h, uint32_t uStride,
                     bool bNibbles, const std::vector<uint8_t>& colours, std::vector<uint8_t>& out) {
  out.assign(uint64_t{w} * h * 4u, 0);
  for (uint32_t y = 0; y < h; ++y) {
    const uint64_t uRow = uint64_t{y} * uStride;
    for (uint32_t x = 0; x < w; ++x) {
      const uint64_t uAt = uRow + (bNibbles ? x / 2 : x);
      uint32_t uIndex = 0;
      if ((bNibbles ? x / 2 : x) < uStride && uAt < uLevelSize)
        uIndex = bNibbles ? ((x & 1u) ? (pIndices[uAt] & 0x0Fu) : (pIndices[uAt] >> 4)) : pIndices[uAt];
      std::memcpy(out.data() + (uint64_t{y} * w + x) * 4u, colours.data() + uIndex * 4u, 4);
    }
  }
}

// The floating-point formats have no bit count of their own as images: what
// the driver reads of a level is what their OpenGL form says, four bytes a
// channel.
uint32_t XOglFloatPixelBytes(const XOglFormat& f) {
  if (f.uType != XGL_FLOAT) return 0;
  return f.uFormat == XGL_RGB ? 12u : 16u;
}

// The name a compressed format is logged under.
const char* XOglCompressedName(int32_t iFormat) {
  switch (iFormat) {
    case XImage::kImageFormat_DXT1:
      return "DXT1";
    case XImage::kImageFormat_DXT3:
      return "DXT3";
    default:
      return "DXT5";
  }
}

bool XOglReduceTextures() {
  XOglApiResourceManager* p = XOglApiResourceManager::GetInstance();
  return p && p->GetReduceTextures();
}

}  // namespace

bool XOglUploadImage(XImage* pImage, bool b3D, uint32_t uTarget) {
  if (!pImage) return false;
  XGLWindows* gl = Gl();
  XOglFormat f{};
  if (!XOglFormatOf(pImage->m_Format, &f)) return false;
  const bool bCompressed = f.uFormat == 0;
  const bool bPalettised = XOglIsPalettised(pImage->m_Format);
  if (bPalettised && !pImage->m_pPalette) {
    QebLogPrintf(&g_XSOglUnit, XLogContext::kWarning, "indexed texture '%s' has no palette: not uploaded\n",
                 pImage->m_Name.c_str());
    return false;
  }
  const bool bNibbles = pImage->m_Format == XImage::kImageFormat_P4;
  const std::vector<uint8_t> colours =
      bPalettised ? XOglPaletteColours(*pImage->m_pPalette, bNibbles ? 16u : 256u) : std::vector<uint8_t>{};
  std::vector<uint8_t> expanded;
  if (f.iAlignment) gl->PixelStorei(XGL_UNPACK_ALIGNMENT, f.iAlignment);
  if (bCompressed) QEB_ASSERT((*XGLWindows::GetInstance()).SupportsS3TCCompression() == true);
  const bool bReduce = XOglReduceTextures();
  if (bReduce && pImage->m_MipLevels == 1 && !(pImage->m_uApiFlags & 1u) && !bCompressed &&
      (pImage->m_Width >= 1024 || pImage->m_Height >= 1024) &&
      !std::strstr(pImage->m_Name.c_str(), "video") &&
      !std::strstr(pImage->m_Name.c_str(), "landscapenormalmap"))
    pImage->Rescale(std::max(1u, pImage->m_Width / 2u), std::max(1u, pImage->m_Height / 2u));
  if (uTarget == 0) uTarget = b3D ? XGL_TEXTURE_3D : XGL_TEXTURE_2D;
  // An image without pixels (a target drawn into) gets its levels' storage
  // only.
  const uint64_t uDataSize = pImage->GetDataSize();
  const uint8_t* pData = uDataSize ? pImage->GetData() : nullptr;
  const uint32_t uFloatBytes = XOglFloatPixelBytes(f);
  const uint32_t uBits = uFloatBytes ? 0 : XImage::BitsPerPixel(pImage->m_Format);
  uint32_t w = pImage->m_Width;
  uint32_t h = pImage->m_Height;
  const uint32_t uLevels = pImage->m_MipLevels;
  const uint32_t uFirst = bReduce && uLevels >= 2 ? 1 : 0;
  int32_t iGlLevel = 0;
  // A compressed upload is checked level by level: a driver that refuses a
  // block size or a format leaves the texture incomplete, which draws
  // nothing, so the refusal is logged with the level it came at. Errors
  // left over from earlier calls are taken first so as not to be blamed
  // on this image.
  uint32_t uDriverError = 0;
  int32_t iFailedLevel = -1;
  for (int iLeft = bCompressed ? 16 : 0; iLeft > 0 && gl->GetError() != 0;) --iLeft;
  for (uint32_t i = 0; i < uLevels && uDriverError == 0; ++i) {
    if (i >= uFirst) {
      const uint8_t* pLevel = nullptr;
      uint64_t uLevelSize = 0;
      uint32_t uStride = 0;
      if (uFloatBytes)
        uLevelSize = static_cast<uint64_t>(w) * h * uFloatBytes;
      else
        XImage::GetLevelSize(w, h, uBits, pImage->m_Format, uStride, uLevelSize);
      if (pData) {
        // A level that the offset table puts outside the data is not sent:
        // the driver would read past the image.
        const uint64_t uOffset = i < pImage->GetOffsetCount() ? pImage->GetOffset(i) : uDataSize;
        if (uOffset + uLevelSize > uDataSize) {
          QEB_ASSERT(false && "an image level lies outside the image's data");
          break;
        }
        pLevel = pData + uOffset;
        if (bCompressed) {
          const uint64_t uNext =
              i + 1 < uLevels && i + 1 < pImage->GetOffsetCount() ? pImage->GetOffset(i + 1) : uDataSize;
          uLevelSize = uNext > uOffset ? std::min(uNext, uDataSize) - uOffset : 0;
        }
      }
      if (bCompressed) {
        QEB_ASSERT((*XGLWindows::GetInstance()).SupportsTextureCompression() == true);
        gl->CompressedTexImage2D(uTarget, iGlLevel, f.uInternal, static_cast<int32_t>(w),
                                 static_cast<int32_t>(h), 0, static_cast<int32_t>(uLevelSize), pLevel);
        uDriverError = gl->GetError();
        if (uDriverError != 0) iFailedLevel = iGlLevel;
      } else if (b3D) {
        // The entry-point table has no 3-D upload: 3-D textures stay empty.
      } else {
        if (bPalettised && pLevel) {
          XOglExpandLevel(pLevel, uLevelSize, w, h, uStride, bNibbles, colours, expanded);
          pLevel = expanded.data();
        }
        gl->TexImage2D(uTarget, iGlLevel, static_cast<int32_t>(f.uInternal), static_cast<int32_t>(w),
                       static_cast<int32_t>(h), 0, f.uFormat, f.uType, pLevel);
      }
      ++iGlLevel;
    }
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  if (bCompressed) {
    const char* pszName = pImage->m_Name.c_str();
    if (uDriverError != 0) {
      QebLogPrintf(&g_XSOglUnit, XLogContext::kWarning,
                   "compressed texture '%s' (%s %ux%u) upload failed at level %d: driver error 0x%04x\n",
                   pszName, XOglCompressedName(pImage->m_Format), static_cast<unsigned>(pImage->m_Width),
                   static_cast<unsigned>(pImage->m_Height), iFailedLevel, uDriverError);
      return false;
    }
    QebLogPrintf(&g_XSOglUnit, XLogContext::kMessage,
                 "compressed texture '%s' uploaded: %s %ux%u, %d level(s)\n", pszName,
                 XOglCompressedName(pImage->m_Format), static_cast<unsigned>(pImage->m_Width),
                 static_cast<unsigned>(pImage->m_Height), iGlLevel);
  }
  return true;
}

bool XOglApplyTextureParameters(XTextureStage* pStage) {
  static const uint32_t kWrap[5] = {0, XGL_REPEAT, XGL_MIRRORED_REPEAT, XGL_CLAMP_TO_EDGE, 0};
  static const uint32_t kFilter[5] = {XGL_NEAREST, XGL_NEAREST, XGL_LINEAR, XGL_LINEAR, XGL_LINEAR};
  static const uint32_t kMip1[5] = {XGL_NEAREST_MIPMAP_NEAREST, XGL_NEAREST_MIPMAP_NEAREST,
                                    XGL_LINEAR_MIPMAP_NEAREST, XGL_LINEAR_MIPMAP_NEAREST,
                                    XGL_NEAREST_MIPMAP_NEAREST};
  static const uint32_t kMip2[5] = {XGL_NEAREST_MIPMAP_NEAREST, XGL_NEAREST_MIPMAP_LINEAR,
                                    XGL_LINEAR_MIPMAP_LINEAR, XGL_LINEAR_MIPMAP_LINEAR,
                                    XGL_LINEAR_MIPMAP_LINEAR};
  auto at = [](const uint32_t(&t)[5], int32_t i) { return i >= 0 && i < 5 ? t[i] : t[0]; };
  XGLWindows* gl = Gl();
  if (uint32_t u = at(kWrap, pStage->m_AddressModeS))
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, int32_t(u));
  if (uint32_t u = at(kWrap, pStage->m_AddressModeT))
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, int32_t(u));
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER,
                    static_cast<int32_t>(at(kFilter, pStage->m_MagFilter)));
  bool bMip = false;
  uint32_t uMin = at(kFilter, pStage->m_MinFilter);
  if (pStage->m_MipFilter == 1) {
    uMin = at(kMip1, pStage->m_MinFilter);
    bMip = true;
  } else if (pStage->m_MipFilter == 2 || pStage->m_MipFilter == 3) {
    uMin = at(kMip2, pStage->m_MinFilter);
    bMip = true;
  }
  gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(uMin));
  if (gl->SupportsAnisotropicFiltering())
    gl->TexParameterf(XGL_TEXTURE_2D, XGL_TEXTURE_MAX_ANISOTROPY_EXT, pStage->m_MaxAnisotropy);
  return bMip;
}

uint32_t XOglTextureName(XTextureMap* pMap) {
  if (!pMap) return 0;
  if (pMap->m_Texture && pMap->m_Texture->m_uTextureName) return pMap->m_Texture->m_uTextureName;
  return pMap->m_ApiHandle;
}

namespace {

uint32_t XOglNewTexture(XOglDrawAction* d, XContainer* pOwner) {
  uint32_t uName = 0;
  Gl()->GenTextures(1, &uName);
  XOglContext* pContext = d->GetOglContext();
  if (XOglApiResourceManager* pManager = pContext ? pContext->GetApiResourceManager() : nullptr)
    pManager->AddTexture(pOwner, uName);
  return uName;
}

HRESULT XOglSizeViewMap(XActionBase* a, XContainer* p);

HRESULT XOglTextureMap(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  if (d->IsTextureSizeView() && !d->m_bBindingSizeView) return XOglSizeViewMap(a, p);
  auto* pMap = static_cast<XTextureMap*>(p);
  XGLWindows* gl = Gl();
  XImage* pImage = pMap->m_Texture;
  if (!pImage) {
    gl->Disable(XGL_TEXTURE_2D);
    return 0;
  }
  // The texture belongs to the image: a context loss that lets go of it
  // clears the image's name, and the next bind makes it again.
  bool bNew = false;
  if (pImage->m_uTextureName == 0) {
    pImage->m_uTextureName = XOglNewTexture(d, pImage);
    bNew = true;
  }
  pMap->m_ApiHandle = pImage->m_uTextureName;
  if (pImage->IsChanged()) {
    pImage->ClearChanged();
    bNew = true;
  }
  d->m_uLastTextureWidth = pImage->m_Width;
  d->m_uLastTextureHeight = pImage->m_Height;
  gl->BindTexture(XGL_TEXTURE_2D, pMap->m_ApiHandle);
  gl->TexParameterf(XGL_TEXTURE_2D, XGL_TEXTURE_LOD_BIAS, -0.75f);
  if (bNew) {
    const bool bMip = XOglApplyTextureParameters(pMap);
    QebActionVisit(a, pMap->m_TextureGen);
    if (pImage->m_MipLevels < 2 && bMip)
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
    XOglUploadImage(pImage, false, XGL_TEXTURE_2D);
    // A texture without pixels of its own (a target drawn into) is one the
    // context's texture debug view can show.
    if (pImage->GetDataSize() == 0)
      if (XOglContext* pContext = d->GetOglContext()) pContext->AddDebugTexture(pMap->m_ApiHandle);
  }
  // The surface the pass draws into is sampled from the pass's copy of it.
  if (XOglContext* pContext = d->GetOglContext())
    if (const uint32_t uSampled = pContext->SamplingTexture(pMap->m_ApiHandle); uSampled != pMap->m_ApiHandle)
      gl->BindTexture(XGL_TEXTURE_2D, uSampled);
  return 0;
}

// The coded image of the size view: twice the source's size, one level
// more, every texel of level i in palette colour i.
XImage* XOglBuildMipLevelImage(const XImage* pSource) {
  static const uint32_t kPalette[15] = {0xFF00FF00, 0xFFFFFFFF, 0xFF8080FF, 0xFF0000FF, 0xFF000080,
                                        0xFF000040, 0xFFFF8080, 0xFFFF0000, 0xFF800000, 0xFF400000,
                                        0xFF00FFFF, 0xFF408080, 0xFF004040, 0xFF808080, 0xFF404040};
  XImage* pImage = XImage::Create();
  if (!pImage) return nullptr;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = static_cast<uint16_t>(std::min<uint32_t>(2u * pSource->m_Width, 0xFFFFu));
  pImage->m_Height = static_cast<uint16_t>(std::min<uint32_t>(2u * pSource->m_Height, 0xFFFFu));
  pImage->m_MipLevels = static_cast<uint16_t>(std::min<uint32_t>(pSource->m_MipLevels + 1u, 15u));
  if (!pImage->AllocateLevels(true)) {
    pImage->Release();
    return nullptr;
  }
  const uint32_t uCount = pImage->GetOffsetCount();
  QEB_ASSERT(uCount == pImage->m_MipLevels);
  uint8_t* pData = pImage->GetWritableData();
  uint32_t w = pImage->m_Width, h = pImage->m_Height;
  for (uint32_t i = 0; i < uCount && pData; ++i) {
    auto* pTexels = reinterpret_cast<uint32_t*>(pData + pImage->GetOffset(i));
    std::fill(pTexels, pTexels + static_cast<size_t>(w) * h, kPalette[i]);
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  return pImage;
}

uint32_t XOglCeilLog2(uint32_t x) {
  uint32_t u = 0;
  while ((1u << u) < x && u < 31) ++u;
  return u;
}

HRESULT XOglSizeViewMap(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pMap = static_cast<XTextureMap*>(p);
  XImage* pImage = pMap->m_Texture;
  if (!pImage) return 0;
  const uint32_t u = XOglCeilLog2(pImage->m_Width);
  const uint32_t v = XOglCeilLog2(pImage->m_Height);
  QEB_ASSERT(u <= XOglDrawAction::kMaxMapPow);
  QEB_ASSERT(v <= XOglDrawAction::kMaxMapPow);
  // The table holds exponents 0 to 11; larger textures are drawn as they are.
  XTextureMap* pCoded = d->GetSizeViewMap(u, v);
  if (!pCoded && u < XOglDrawAction::kMapPowCount && v < XOglDrawAction::kMapPowCount) {
    IXUnknown* pNew = XTextureMap::c_class.CreateInstance();
    if (pNew) {
      pCoded = static_cast<XTextureMap*>(XContainerFromUnknown(pNew));
      pCoded->AddRef();
      pCoded->m_Texture = XOglBuildMipLevelImage(pImage);
      pCoded->m_MipFilter = kFilterModeLinear;
      d->SetSizeViewMap(u, v, pCoded);
      pCoded->Release();
    }
  }
  d->m_bBindingSizeView = true;
  const HRESULT hr = XOglTextureMap(a, pCoded ? pCoded : pMap);
  d->m_bBindingSizeView = false;
  return hr;
}

HRESULT XOglImage(XActionBase*, XContainer* p) {
  XOglUploadImage(static_cast<XImage*>(p), false, 0);
  return 0;
}
HRESULT XOglImage3D(XActionBase*, XContainer* p) {
  XOglUploadImage(static_cast<XImage*>(p), true, 0);
  return 0;
}

HRESULT XOglCubeFaces(XActionBase* a, XContainer* p, XImage* const (&faces)[6], bool bSl) {
  XOglDrawAction* d = XOglDrawOf(a);
  XGLWindows* gl = Gl();
  if (!gl->SupportsCubeMaps()) return E_FAIL;
  auto* pStage = static_cast<XTextureStage*>(p);
  gl->Enable(XGL_TEXTURE_CUBE_MAP);
  bool bNew = false;
  if (pStage->m_ApiHandle == 0) {
    pStage->m_ApiHandle = XOglNewTexture(d, pStage);
    bNew = true;
  }
  gl->BindTexture(XGL_TEXTURE_CUBE_MAP, pStage->m_ApiHandle);
  if (bNew) {
    XOglApplyTextureParameters(pStage);
    QebActionVisit(a, pStage->m_TextureGen);
    for (uint32_t i = 0; i < 6; ++i)
      if (faces[i]) XOglUploadImage(faces[i], false, XGL_TEXTURE_CUBE_MAP_POSITIVE_X + i);
  }
  if (bSl) {
    gl->TexParameteri(XGL_TEXTURE_CUBE_MAP, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    gl->TexParameteri(XGL_TEXTURE_CUBE_MAP, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    gl->TexParameteri(XGL_TEXTURE_CUBE_MAP, XGL_TEXTURE_WRAP_R, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    gl->TexParameteri(XGL_TEXTURE_CUBE_MAP, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
    gl->TexParameteri(XGL_TEXTURE_CUBE_MAP, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
  }
  return 0;
}

HRESULT XOglCubeTextureMap(XActionBase* a, XContainer* p) {
  auto* pCube = static_cast<XCubeTextureMap*>(p);
  XImage* const faces[6] = {pCube->m_Right,  pCube->m_Left,  pCube->m_Top,
                            pCube->m_Bottom, pCube->m_Front, pCube->m_Back};
  return XOglCubeFaces(a, p, faces, false);
}

HRESULT XOglSlCubeTexture(XActionBase* a, XContainer* p) {
  auto* pCube = static_cast<XSLCubeTexture*>(p);
  auto image = [](XSlTextureMap* pMap) { return pMap ? pMap->m_Texture : nullptr; };
  // The third child goes to -Y and the fourth to +Y.
  XImage* const faces[6] = {image(pCube->m_Right), image(pCube->m_Left),  image(pCube->m_Bottom),
                            image(pCube->m_Top),   image(pCube->m_Front), image(pCube->m_Back)};
  return XOglCubeFaces(a, p, faces, true);
}

HRESULT XOglMultiTextureStage(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  QebArray* pStages = static_cast<XMultiTextureStage*>(p)->m_TextureStages;
  d->m_uRenderFlags |= XOglDrawAction::kRenderFlagUnitsChanged;
  for (uint32_t i = 0; i < XSListCount(pStages); ++i) {
    Gl()->ActiveTexture(XGL_TEXTURE0 + i);
    QebActionVisit(a, XSListEntry(pStages, i));
  }
  Gl()->ActiveTexture(XGL_TEXTURE0);
  d->m_uRenderFlags &= static_cast<uint8_t>(~XOglDrawAction::kRenderFlagUnitsChanged);
  return 0;
}

HRESULT XOglTextureStage(XActionBase* a, XContainer* p) {
  auto* pStage = static_cast<XTextureStage*>(p);
  XOglApplyTextureParameters(pStage);
  return QebActionVisit(a, pStage->m_TextureGen);
}

void XOglLoadTextureMatrix(const XMatrix4f& m) {
  XGLWindows* gl = Gl();
  gl->MatrixMode(XGL_TEXTURE);
  gl->LoadMatrix(&m.m11);
  gl->MatrixMode(XGL_MODELVIEW);
}

HRESULT XOglTextureMatrix(XActionBase*, XContainer* p) {
  XOglLoadTextureMatrix(static_cast<XTextureMatrix*>(p)->m_Matrix);
  return 0;
}
HRESULT XOglTexturePlacement(XActionBase*, XContainer* p) {
  auto* pPlacement = static_cast<XTexturePlacement2D*>(p);
  QebTextureMatrixRefresh(pPlacement);
  XOglLoadTextureMatrix(pPlacement->m_Matrix);
  return 0;
}
HRESULT XOglNoTexture(XActionBase*, XContainer*) { return 0; }

const XActionMethodBinding kXOglTextureMethods[] = {
    {&CLSID_XImage, &XOglImage, 1, 0},
    {&CLSID_XImage3D, &XOglImage3D, 1, 0},
    {&CLSID_XSLCubeTexture, &XOglSlCubeTexture, 1, 0},
    {&CLSID_XCubeTextureMap, &XOglCubeTextureMap, 1, 0},
    {&CLSID_XTextureMap, &XOglTextureMap, 1, 0},
    {&CLSID_XOglTextureMap, &XOglTextureMap, 1, 0},
    {&CLSID_XSlTextureMap, &XOglTextureMap, 1, 0},
    {&CLSID_XMultiTextureStage, &XOglMultiTextureStage, 1, 0},
    {&CLSID_XTextureStage, &XOglTextureStage, 1, 0},
    {&CLSID_XGenericTextureGen, &XOglNoTexture, 1, 0},
    {&CLSID_XTexturePlacement2D, &XOglTexturePlacement, 1, 0},
    {&CLSID_XTextureMatrix, &XOglTextureMatrix, 1, 0},
    {&CLSID_XTextureGen, &XOglNoTexture, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOglTextureMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglTextureMethods,        0};

}  // namespace

ComponentRegistryNode* XOglTextureMethodsNode() { return &g_XOglTextureMethodsNode; }
