// A camera feed from one V4L2 capture device: memory-mapped streaming of
// YUYV frames, opened without blocking, the newest queued frame taken at
// each read and the older ones handed straight back to the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/camera/SysCameraFeed.h"

class SysV4l2Camera : public SysCameraFeed {
 public:
  ~SysV4l2Camera() override;
  SysV4l2Camera(const SysV4l2Camera&) = delete;
  SysV4l2Camera& operator=(const SysV4l2Camera&) = delete;

  // Null with the reason in rError when the path is not a capture device
  // that streams YUYV frames.
  static std::unique_ptr<SysV4l2Camera> Open(const std::string& strPath, int32_t iWidth, int32_t iHeight,
                                             std::string& rError);

  int32_t GetWidth() const override { return m_iWidth; }
  int32_t GetHeight() const override { return m_iHeight; }
  bool ReadFrame(uint8_t* pOut, size_t uBytes) override;

 private:
  struct Buffer {
    void* pStart = nullptr;
    size_t uLength = 0;
  };

  SysV4l2Camera() = default;
  void Close();

  int m_iFd = -1;
  bool m_bStreaming = false;
  std::vector<Buffer> m_Buffers;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  int32_t m_iSrcWidth = 0;
  int32_t m_iSrcHeight = 0;
  uint32_t m_uSrcStride = 0;
  uint32_t m_uSrcBytes = 0;
};
