/*
 * Copies one frame of 4-byte pixels into an OpenGL texture, straight from memory or by way of a
 * pixel-unpack buffer whose name and size live in the caller's variables. Both functions unbind
 * that buffer when done, because while one is bound GL takes pixel pointers as offsets into it.
 * They must run where the GL context is current.
 */
#include "qeb/xmovie/MovieTextureUpload.h"

#include <cstring>

#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"

bool MovieTextureUpload::Upload(const Request& r, bool* pbThroughBuffer) {
  if (pbThroughBuffer) *pbThroughBuffer = false;
  XGLWindows* gl = XGLWindows::PeekInstance();
  XImage* pImage = r.pMap != nullptr ? r.pMap->m_Texture : nullptr;
  const uint32_t uTexture = pImage != nullptr ? pImage->m_uTextureName : 0;
  if (gl == nullptr || uTexture == 0 || r.pPixels == nullptr || r.iWidth <= 0 || r.iHeight <= 0) return false;
  // Widened before multiplying: with a 64-bit intptr_t, 32768 × 16384 × 4 gives 2147483648, one
  // more than an int32_t holds.
  const intptr_t iBytes = static_cast<intptr_t>(r.iWidth) * r.iHeight * 4;
  const void* pPixels = r.pPixels;
  bool bBuffer = false;
  if (r.bBufferObjects && r.pPixelBuffer != nullptr && r.pPixelBufferBytes != nullptr) {
    if (*r.pPixelBuffer == 0) {
      gl->GenBuffers(1, r.pPixelBuffer);
      *r.pPixelBufferBytes = 0;
    }
    gl->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, *r.pPixelBuffer);
    // A frame larger than the storage (the first, or a larger one) gets
    // storage of its size: the copy never runs past the buffer.
    if (static_cast<intptr_t>(*r.pPixelBufferBytes) < iBytes) {
      // Null allocates without copying. Storage never shrinks here: after a 640 × 480 frame
      // (1228800 bytes), a 320 × 240 one (307200) reuses it.
      gl->BufferData(XGL_PIXEL_UNPACK_BUFFER, iBytes, nullptr, XGL_STREAM_DRAW);
      *r.pPixelBufferBytes = static_cast<uint32_t>(iBytes);
    }
    if (void* pMapped = gl->MapBuffer(XGL_PIXEL_UNPACK_BUFFER, XGL_WRITE_ONLY)) {
      std::memcpy(pMapped, r.pPixels, static_cast<size_t>(iBytes));
      // Unmapped before the texture call, as GL refuses to read pixels from a mapped buffer.
      gl->UnmapBuffer(XGL_PIXEL_UNPACK_BUFFER);
      pPixels = nullptr;  // offset 0 in the bound buffer
      bBuffer = true;
    } else {
      // Mapping failed, so the upload falls back to the caller's memory; left bound, the buffer
      // would make that address an offset.
      gl->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, 0);
    }
  }
  if (!r.bFirst) {
    gl->BindTexture(XGL_TEXTURE_2D, uTexture);
    gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, 0, r.iWidth, r.iHeight, XGL_BGRA, XGL_UNSIGNED_BYTE, pPixels);
  } else {
    r.pMap->m_AddressModeS = kAddressModeClamp;
    r.pMap->m_AddressModeT = kAddressModeClamp;
    r.pMap->m_MagFilter = kFilterModeLinear;
    r.pMap->m_MinFilter = kFilterModeLinear;
    r.pMap->m_MipFilter = kFilterModeNone;
    gl->PixelStorei(XGL_PACK_ALIGNMENT, 4);
    gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 4);
    gl->BindTexture(XGL_TEXTURE_2D, uTexture);
    // GL's default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP_TO_EDGE));
    gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(r.uInternalFormat), r.iWidth, r.iHeight, 0, XGL_BGRA,
                   XGL_UNSIGNED_BYTE, pPixels);
    // The storage is made: the back-end's own upload of the pixel-less
    // image would only clear it again.
    pImage->ClearChanged();
  }
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  if (bBuffer) gl->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, 0);
  if (pbThroughBuffer) *pbThroughBuffer = bBuffer;
  return true;
}

void MovieTextureUpload::OrphanPixelBuffer(uint32_t uBuffer, uint32_t uBytes) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (gl == nullptr || uBuffer == 0 || uBytes == 0) return;
  gl->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, uBuffer);
  // The unchanged size keeps the caller's byte count true for the next upload.
  gl->BufferData(XGL_PIXEL_UNPACK_BUFFER, static_cast<intptr_t>(uBytes), nullptr, XGL_STREAM_DRAW);
  gl->BindBuffer(XGL_PIXEL_UNPACK_BUFFER, 0);
}
