// Opening the machine's camera: the first video capture device
// (video0 ... video63 in the device folder, "/dev" normally) that streams
// frames of packed 4:2:2 YUV (YUYV), the format every USB camera gives.
// The feed has the size asked for; the device's frames are scaled to it
// (nearest pixel) whatever size the driver chose.
//
// No camera is an ordinary outcome: Open answers null and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sys/camera/SysCameraFeed.h"

class SysCamera {
 public:
  static constexpr int32_t kMaxDevices = 64;
  // The largest frame side taken from a driver or asked for.
  static constexpr int32_t kMaxSide = 4096;

  // Null with the reason in rError when no device gives a feed.
  static std::unique_ptr<SysCameraFeed> Open(int32_t iWidth, int32_t iHeight, std::string& rError,
                                             const char* pszDeviceFolder = "/dev");

  // One YUYV frame (iSrcWidth x iSrcHeight, uSrcStride bytes a row, at
  // least 2 x iSrcWidth) to BGRA of iDstWidth x iDstHeight, nearest pixel,
  // with the BT.601 studio-range conversion. The last pixel of an odd
  // width has no V sample: its red and green take it as neutral.
  static void ConvertYuyv(const uint8_t* pSrc, int32_t iSrcWidth, int32_t iSrcHeight, size_t uSrcStride,
                          uint8_t* pDst, int32_t iDstWidth, int32_t iDstHeight);
};
