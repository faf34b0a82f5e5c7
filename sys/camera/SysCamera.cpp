/*
 * Finds a camera by trying the numbered video devices of a folder in order, and turns packed YUYV
 * frames into BGRA of another size. Open hands back the first feed that starts and otherwise joins
 * the refusals into one reason. ConvertYuyv keeps no state; the V4L2 feed calls it for each usable
 * frame it reads.
 */
#include "sys/camera/SysCamera.h"

#include <sys/stat.h>

#include <algorithm>

#include "sys/camera/SysV4l2Camera.h"

namespace {

uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

std::unique_ptr<SysCameraFeed> SysCamera::Open(int32_t iWidth, int32_t iHeight, std::string& rError,
                                               const char* pszDeviceFolder) {
  rError.clear();
  if (iWidth < 1 || iHeight < 1 || iWidth > kMaxSide || iHeight > kMaxSide) {
    rError = "no frame size " + std::to_string(iWidth) + " x " + std::to_string(iHeight);
    return nullptr;
  }
  const std::string strFolder = pszDeviceFolder != nullptr ? pszDeviceFolder : "/dev";
  std::string strReasons;
  for (int32_t i = 0; i < kMaxDevices; ++i) {
    const std::string strPath = strFolder + "/video" + std::to_string(i);
    struct stat info{};
    // A missing number is passed over, not taken as the end, so video2 is found even when video0
    // and video1 do not exist.
    if (stat(strPath.c_str(), &info) != 0) continue;
    std::string strWhy;
    if (std::unique_ptr<SysV4l2Camera> pCamera = SysV4l2Camera::Open(strPath, iWidth, iHeight, strWhy))
      return pCamera;
    strReasons += (strReasons.empty() ? "" : "; ") + strWhy;
  }
  rError = strReasons.empty() ? "no video device (" + strFolder + "/video*)" : strReasons;
  return nullptr;
}

void SysCamera::ConvertYuyv(const uint8_t* pSrc, int32_t iSrcWidth, int32_t iSrcHeight, size_t uSrcStride,
                            uint8_t* pDst, int32_t iDstWidth, int32_t iDstHeight) {
  if (pSrc == nullptr || pDst == nullptr || iSrcWidth < 1 || iSrcHeight < 1 || iDstWidth < 1 || iDstHeight < 1 ||
      uSrcStride < size_t(iSrcWidth) * 2u)
    return;
  for (int32_t y = 0; y < iDstHeight; ++y) {
    // Rounding down keeps sy below iSrcHeight: from 480 rows to 240, row 100 reads row 200.
    const int32_t sy = static_cast<int32_t>(int64_t(y) * iSrcHeight / iDstHeight);
    const uint8_t* pRow = pSrc + size_t(sy) * uSrcStride;
    uint8_t* pOut = pDst + size_t(y) * size_t(iDstWidth) * 4u;
    for (int32_t x = 0; x < iDstWidth; ++x) {
      const int32_t sx = static_cast<int32_t>(int64_t(x) * iSrcWidth / iDstWidth);
      // Two pixels share the four bytes Y U Y V. For sx = 5 the pair starts at pixel 4: luma is
      // byte 10, U byte 9, V byte 11.
      const int32_t iPair = sx & ~1;
      const int32_t c = int32_t(pRow[size_t(sx) * 2u]) - 16;
      const int32_t d = int32_t(pRow[size_t(iPair) * 2u + 1u]) - 128;
      // An odd last column has no partner: its own pair's V is missing.
      const int32_t e = iPair + 1 < iSrcWidth ? int32_t(pRow[size_t(iPair) * 2u + 3u]) - 128 : 0;
      // Fixed point with 8 fraction bits; 128 rounds. Luma 235 without colour gives (298 * 219 +
      // 128) >> 8 = 255, and strong colour can leave 0 to 255, hence the clamp.
      pOut[0] = Clamp((298 * c + 516 * d + 128) >> 8);
      pOut[1] = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
      pOut[2] = Clamp((298 * c + 409 * e + 128) >> 8);
      pOut[3] = 0xFF;
      pOut += 4;
    }
  }
}
