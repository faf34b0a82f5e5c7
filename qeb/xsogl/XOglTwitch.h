// Frame capture for a broadcasting service: copies the rendered frame (a
// render canvas's colour texture) into memory buffers the broadcaster owns.
//
// The render context embeds one and, at each frame's end while capturing is
// on, hands it the colour surface of its canvas "DRC_Twitch". The
// broadcaster pre-initialises it with the texture to capture from, gives it
// its buffers (each width x height x 4 bytes, RGBA, 8 bits a channel, the
// texture's size), states that size with SetCaptureSize (twice: the first
// call after a reset only notes a change) and switches capturing on.
//
// Threads: the render thread fills buffers; the broadcaster reads them on
// its own. Each buffer's state, time stamp and reset are guarded by the
// buffer's own lock. A capture writes only a free buffer (state 0) and keeps
// it in state 1 while the pixels are copied; the broadcaster holds a buffer
// by setting state 2 and gives it back with ReleaseBuffer.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/XTCriticalSection.h"

class XTextureMap;

// One caller buffer and what the capture knows of it.
class XOglTwitchBuffer {
 public:
  enum State : int32_t { kFree = 0, kBeingWritten = 1, kHeld = 2 };

  // Made with its lock initialised, then reset under it.
  XOglTwitchBuffer();
  // Reset under the lock, then the lock is shut down.
  ~XOglTwitchBuffer();
  XOglTwitchBuffer(const XOglTwitchBuffer&) = delete;
  XOglTwitchBuffer& operator=(const XOglTwitchBuffer&) = delete;

  // The caller memory this buffer fills; set once when it is made.
  void SetBufferPointer(void* pTwitchBuffer) { m_pTwitchBuffer = pTwitchBuffer; }
  void* GetBufferPointer() const { return m_pTwitchBuffer; }

  // State, each read or written under the lock.
  void SetState(int32_t iState);
  int32_t GetState();
  bool IsFree() { return GetState() == kFree; }
  bool IsBeingWritten() { return GetState() == kBeingWritten; }
  bool IsHeld() { return GetState() == kHeld; }
  // The broadcaster gives the buffer back: free and empty (under the lock).
  void ReleaseBuffer();

  // Time of the last capture into the buffer (engine seconds); 0 = never.
  void SetTimeStamp(float fTime);
  float GetTimeStamp();
  bool HasData() { return GetTimeStamp() != 0.0f; }

  // Clears the pointer, state, time stamp and flag (under the lock).
  void Reset();

 private:
  XTCriticalSection m_Lock;
  void* m_pTwitchBuffer = nullptr;
  int32_t m_iState = kFree;
  float m_fTimeStamp = 0.0f;
  uint8_t m_uFlag = 0;  // cleared on every reset
};

class XOglTwitch {
 public:
  // Constructed empty, then reset as Shutdown resets.
  XOglTwitch();
  ~XOglTwitch();
  XOglTwitch(const XOglTwitch&) = delete;
  XOglTwitch& operator=(const XOglTwitch&) = delete;

  // Keeps the texture to capture from. Already pre-initialised: true. A
  // null texture is reported, shuts down and gives false.
  bool PreInitialise(XTextureMap* pCaptureTexture);
  // One capture buffer per caller pointer (each sized for the capture
  // texture). Already initialised: true. Without pre-initialisation, a
  // pointer list or a count, reported, shut down, false.
  bool Initialise(void* const* ppBuffers, uint32_t uCount);
  // Resets and releases every buffer, clears the count, texture, current
  // buffer, capturing and initialised (pre-initialised stays), sets the
  // capture size to -1 x -1 and marks it changed. Returns -1.
  int32_t Shutdown();

  // A pair equal to the stored one clears the size-changed mark; any other
  // is stored and marks it changed. Capturing waits for an unchanged size.
  void SetCaptureSize(int16_t iWidth, int16_t iHeight);
  // Copies the texture's pixels into a free buffer. True when there is
  // nothing to do (not initialised, not capturing, size changed) or the
  // frame was handled; false when every buffer is busy (the frame is
  // dropped) or the texture is not of the capture size.
  bool Capture(XTextureMap* pTexture);
  // While initialised, switches capturing on or off.
  void SetCapturing(bool bOn);
  bool IsCapturing() const { return m_uCapturing != 0; }

  // The first free buffer, or null (also when not initialised).
  XOglTwitchBuffer* FindFreeBuffer();
  // The buffer carrying the pointer (the last when several do), or null.
  XOglTwitchBuffer* FindBuffer(const void* pTwitchBuffer);

  bool IsInitialised() const { return m_uInitialised != 0; }
  bool IsPreInitialised() const { return m_uPreInitialised != 0; }
  uint32_t GetBufferCount() const { return m_uBufferCount; }
  XOglTwitchBuffer* GetBuffer(uint32_t i) const { return i < m_uBufferCount ? &m_pTwitchBuffers[i] : nullptr; }
  XOglTwitchBuffer* GetCurrentBuffer() const { return m_pCurrentBuffer; }
  XTextureMap* GetCaptureTexture() const { return m_pCaptureTexture; }
  int16_t GetCaptureWidth() const { return m_iCaptureWidth; }
  int16_t GetCaptureHeight() const { return m_iCaptureHeight; }
  bool IsSizeChanged() const { return m_uSizeChanged != 0; }

 private:
  uint8_t m_uInitialised = 0;
  uint8_t m_uPreInitialised = 0;
  uint8_t m_uCapturing = 0;
  uint32_t m_uBufferCount = 0;
  std::unique_ptr<XOglTwitchBuffer[]> m_pTwitchBuffers;
  XOglTwitchBuffer* m_pCurrentBuffer = nullptr;
  // Not counted: the render context's canvas keeps it.
  XTextureMap* m_pCaptureTexture = nullptr;
  int16_t m_iCaptureWidth = -1;
  int16_t m_iCaptureHeight = -1;
  uint8_t m_uSizeChanged = 1;
};
