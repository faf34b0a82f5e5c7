// One BGRA frame into a texture map's OpenGL texture, as the movie source
// and the webcam player upload theirs: the first upload to a texture makes
// its storage (glTexImage2D, linear filters, clamped), later ones replace
// the pixels (glTexSubImage2D). With buffer objects the bytes go through a
// pixel-unpack buffer that the caller keeps (made here when it has none,
// its storage grown when a frame is larger than it).
#pragma once

#include <cstdint>

class XTextureMap;

class MovieTextureUpload {
 public:
  struct Request {
    XTextureMap* pMap = nullptr;
    const uint8_t* pPixels = nullptr;  // width × height × 4 bytes, B, G, R, A
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    bool bFirst = false;           // the texture has no storage of this size yet
    uint32_t uInternalFormat = 0;  // of the first upload
    bool bBufferObjects = false;
    uint32_t* pPixelBuffer = nullptr;       // with buffer objects: the buffer kept
    uint32_t* pPixelBufferBytes = nullptr;  // and the size of its storage
  };
  // False when nothing was uploaded (no texture object, no driver, no size).
  // *pbThroughBuffer tells whether the pixel buffer carried the bytes.
  static bool Upload(const Request& request, bool* pbThroughBuffer);
  // Gives the buffer fresh storage of the same size (the old one goes once
  // the frames that read it are drawn), so that the next upload never waits
  // for the driver. Nothing without a buffer or a driver.
  static void OrphanPixelBuffer(uint32_t uBuffer, uint32_t uBytes);
};
