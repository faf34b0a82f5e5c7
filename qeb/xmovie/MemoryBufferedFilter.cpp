/*
 * Hands decoded video frames from a producer to a reader through two buffers guarded by one
 * recursive mutex. DoRenderSample stores a frame in the current buffer and raises the new-frame
 * flag; LockFrame clears the flag and exposes that buffer, and UnlockFrame switches to the other.
 */
#include "qeb/xmovie/MemoryBufferedFilter.h"

#include <cstring>

#include "sys/movie/SysMovieDecoder.h"

HRESULT MemoryBufferedFilter::CheckMediaType(bool bVideo, bool bConvertibleToBgra) {
  // S_FALSE still passes SUCCEEDED, so callers must compare with S_OK.
  return bVideo && bConvertibleToBgra ? S_OK : S_FALSE;
}

HRESULT MemoryBufferedFilter::SetMediaType(int32_t iWidth, int32_t iHeight) {
  // The size is computed in 64 bits so that large sides cannot wrap past the limit.
  if (iWidth < 1 || iHeight < 1 || iWidth > SysMovieDecoder::kMaxSide || iHeight > SysMovieDecoder::kMaxSide ||
      uint64_t(iWidth) * uint64_t(iHeight) * 4u > SysMovieDecoder::kMaxFrameBytes)
    return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(m_FrameLock);
  const uint32_t uBytes = static_cast<uint32_t>(iWidth) * static_cast<uint32_t>(iHeight) * 4u;
  for (uint32_t i = 0; i < 2; ++i) {
    m_aBuffer[i].assign(uBytes, 0);
    m_auSize[i] = uBytes;
  }
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_bNewFrame = 0;
  return S_OK;
}

HRESULT MemoryBufferedFilter::DoRenderSample(const uint8_t* pTopDown, uint32_t uBytes, int32_t iWidth,
                                             int32_t iHeight) {
  if (!pTopDown || iWidth < 1 || iHeight < 1 || uint64_t{uBytes} != uint64_t(iWidth) * uint64_t(iHeight) * 4u)
    return E_FAIL;
  std::lock_guard<std::recursive_mutex> lock(m_FrameLock);
  std::vector<uint8_t>& buffer = m_aBuffer[m_uIndex];
  if (m_auSize[m_uIndex] < uBytes) {
    buffer.assign(uBytes, 0);
    m_auSize[m_uIndex] = uBytes;
  }
  const size_t uRow = static_cast<size_t>(iWidth) * 4u;
  // Flips the picture to bottom-up: with three rows, source row 0 lands in row 2.
  for (int32_t y = 0; y < iHeight; ++y)
    std::memcpy(buffer.data() + uRow * static_cast<size_t>(iHeight - 1 - y), pTopDown + uRow * static_cast<size_t>(y),
                uRow);
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_bNewFrame = 1;
  return S_OK;
}

void MemoryBufferedFilter::LockFrame(uint8_t** ppBuffer, int32_t* piWidth, int32_t* piHeight) {
  // The mutex stays held after the return, so the same thread must call UnlockFrame, and the
  // pointer is meant for use only until then.
  m_FrameLock.lock();
  m_bNewFrame = 0;
  if (ppBuffer) *ppBuffer = m_aBuffer[m_uIndex].data();
  if (piWidth) *piWidth = m_iWidth;
  if (piHeight) *piHeight = m_iHeight;
}

void MemoryBufferedFilter::UnlockFrame() {
  // Switches while the lock is still held, so the next sample goes to the other buffer.
  m_uIndex = (m_uIndex + 1) % 2;
  m_FrameLock.unlock();
}

bool MemoryBufferedFilter::HasNewFrame() const {
  std::lock_guard<std::recursive_mutex> lock(m_FrameLock);
  return m_bNewFrame != 0;
}

void MemoryBufferedFilter::GetFrameSize(int32_t* piWidth, int32_t* piHeight) const {
  std::lock_guard<std::recursive_mutex> lock(m_FrameLock);
  if (piWidth) *piWidth = m_iWidth;
  if (piHeight) *piHeight = m_iHeight;
}
