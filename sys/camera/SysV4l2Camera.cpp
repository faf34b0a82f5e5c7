/*
 * Runs one V4L2 capture device through memory-mapped buffers shared with the driver. Open sets the
 * format, maps and queues the buffers and then starts the stream; ReadFrame drains the finished
 * buffers, converts the newest and queues it again. The position of a buffer in m_Buffers is the
 * driver's own index for it. A failure at any step of Open is undone by the destructor through
 * Close.
 */
#include "sys/camera/SysV4l2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/camera/SysCamera.h"

namespace {

constexpr uint32_t kBufferCount = 4;

// Repeats a request that a signal interrupted. Other errors come back as -1, among them EAGAIN,
// which ReadFrame takes as "no more frames".
int Control(int iFd, unsigned long uRequest, void* pArg) {
  int r;
  do {
    r = ioctl(iFd, uRequest, pArg);
  } while (r == -1 && errno == EINTR);
  return r;
}

}  // namespace

SysV4l2Camera::~SysV4l2Camera() { Close(); }

// Copes with a half-opened camera, since Open can give up at any step: each part is undone if it
// was made. Streaming stops before the buffers are unmapped, and a second call finds m_iFd at -1
// and does nothing.
void SysV4l2Camera::Close() {
  if (m_iFd < 0) return;
  if (m_bStreaming) {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Control(m_iFd, VIDIOC_STREAMOFF, &type);
    m_bStreaming = false;
  }
  for (Buffer& buffer : m_Buffers)
    if (buffer.pStart != nullptr) munmap(buffer.pStart, buffer.uLength);
  m_Buffers.clear();
  ::close(m_iFd);
  m_iFd = -1;
}

std::unique_ptr<SysV4l2Camera> SysV4l2Camera::Open(const std::string& strPath, int32_t iWidth, int32_t iHeight,
                                                   std::string& rError) {
  // Made before the first step, so every early return below destroys it and releases what was
  // gained so far.
  std::unique_ptr<SysV4l2Camera> pCamera(new SysV4l2Camera);
  pCamera->m_iWidth = iWidth;
  pCamera->m_iHeight = iHeight;
  // O_NONBLOCK is what lets ReadFrame ask for a frame without waiting for one.
  pCamera->m_iFd = ::open(strPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (pCamera->m_iFd < 0) {
    rError = strPath + ": " + std::strerror(errno);
    return nullptr;
  }
  const int iFd = pCamera->m_iFd;
  v4l2_capability caps{};
  if (Control(iFd, VIDIOC_QUERYCAP, &caps) < 0) {
    rError = strPath + ": not a video device";
    return nullptr;
  }
  // One physical camera can have several device nodes. device_caps describes the node that was
  // opened, capabilities the whole device, so the narrower answer is used when the driver gives
  // it.
  const uint32_t uCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  if (!(uCaps & V4L2_CAP_VIDEO_CAPTURE) || !(uCaps & V4L2_CAP_STREAMING)) {
    rError = strPath + ": no streaming video capture";
    return nullptr;
  }
  v4l2_format format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = static_cast<uint32_t>(iWidth);
  format.fmt.pix.height = static_cast<uint32_t>(iHeight);
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
  format.fmt.pix.field = V4L2_FIELD_NONE;
  // A driver may accept the request and still change the size or pixel format, so the answer
  // written back into format is what counts.
  if (Control(iFd, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
    rError = strPath + ": gives no YUYV frames";
    return nullptr;
  }
  // What the driver answers is checked as any outside input.
  const v4l2_pix_format& pix = format.fmt.pix;
  // The 64-bit product guards the 32-bit multiplication for m_uSrcBytes below: a driver may pad
  // rows well beyond width * 2.
  if (pix.width < 1 || pix.height < 1 || pix.width > uint32_t(SysCamera::kMaxSide) ||
      pix.height > uint32_t(SysCamera::kMaxSide) || pix.bytesperline < pix.width * 2u ||
      uint64_t(pix.bytesperline) * pix.height > 0xFFFFFFFFull) {
    rError = strPath + ": an unusable frame size";
    return nullptr;
  }
  pCamera->m_iSrcWidth = static_cast<int32_t>(pix.width);
  pCamera->m_iSrcHeight = static_cast<int32_t>(pix.height);
  pCamera->m_uSrcStride = pix.bytesperline;
  pCamera->m_uSrcBytes = pix.bytesperline * pix.height;

  v4l2_requestbuffers request{};
  request.count = kBufferCount;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (Control(iFd, VIDIOC_REQBUFS, &request) < 0 || request.count < 1) {
    rError = strPath + ": no capture buffers";
    return nullptr;
  }
  // The driver may grant more or fewer buffers than the 4 asked for; at most 16 are mapped and
  // queued.
  if (request.count > kBufferCount * 4) request.count = kBufferCount * 4;
  for (uint32_t i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (Control(iFd, VIDIOC_QUERYBUF, &buffer) < 0) {
      rError = strPath + ": a capture buffer cannot be read";
      return nullptr;
    }
    void* pStart = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, iFd, buffer.m.offset);
    if (pStart == MAP_FAILED) {
      rError = strPath + ": a capture buffer cannot be mapped";
      return nullptr;
    }
    // Stored before it is queued, so Close unmaps it even when queueing fails.
    pCamera->m_Buffers.push_back({pStart, buffer.length});
    if (Control(iFd, VIDIOC_QBUF, &buffer) < 0) {
      rError = strPath + ": a capture buffer cannot be queued";
      return nullptr;
    }
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Control(iFd, VIDIOC_STREAMON, &type) < 0) {
    rError = strPath + ": the stream does not start";
    return nullptr;
  }
  pCamera->m_bStreaming = true;
  return pCamera;
}

bool SysV4l2Camera::ReadFrame(uint8_t* pOut, size_t uBytes) {
  // A 640 x 480 feed needs 1,228,800 bytes; a smaller buffer is refused before any frame is taken
  // from the driver.
  if (m_iFd < 0 || pOut == nullptr || uBytes < size_t(m_iWidth) * size_t(m_iHeight) * 4u) return false;
  // Take every frame waiting; only the newest is shown.
  v4l2_buffer newest{};
  bool bHave = false;
  for (;;) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Control(m_iFd, VIDIOC_DQBUF, &buffer) < 0) break;
    // With frames A, B and C waiting, taking B returns A, taking C returns B, and C is left to
    // convert.
    if (bHave) Control(m_iFd, VIDIOC_QBUF, &newest);
    newest = buffer;
    bHave = true;
  }
  if (!bHave) return false;
  bool bWritten = false;
  // A short or damaged frame is dropped and pOut stays as it was. The length checks also keep
  // ConvertYuyv inside the mapped memory.
  if (newest.index < m_Buffers.size() && newest.bytesused >= m_uSrcBytes &&
      m_Buffers[newest.index].uLength >= m_uSrcBytes && !(newest.flags & V4L2_BUF_FLAG_ERROR)) {
    SysCamera::ConvertYuyv(static_cast<const uint8_t*>(m_Buffers[newest.index].pStart), m_iSrcWidth, m_iSrcHeight,
                           m_uSrcStride, pOut, m_iWidth, m_iHeight);
    bWritten = true;
  }
  // Queued again after the conversion, because the driver may overwrite the buffer from then on. A
  // dropped frame goes back too, or the stream would run out of buffers.
  Control(m_iFd, VIDIOC_QBUF, &newest);
  return bWritten;
}
