// An OpenGL context together with the surface it draws into: what the
// engine's GL back-end needs of a platform context (make it current, find
// driver functions, present). Implementations: an EGL surfaceless context
// drawing into a framebuffer object (SysGlEgl.h), and the game view's Qt
// widget (in the shell). Thread use: a context is current on one thread at a
// time; the current-context record is per thread.
#pragma once

#include <cstdint>

namespace sys {

class GlContext {
 public:
  GlContext();
  virtual ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Makes the context current on the calling thread (and records it as
  // this thread's current one). False when the driver refuses.
  virtual bool MakeCurrent() = 0;
  // Releases it from the calling thread when it is current there.
  virtual bool DoneCurrent() = 0;
  // The driver function of that name, or null (only meaningful while current).
  virtual void* GetProcAddress(const char* pszName) = 0;
  // Shows what was drawn (a no-op for an off-screen context).
  virtual void SwapBuffers() = 0;
  // The framebuffer object that stands for "the screen" of this context
  // (0 for a window's own buffer).
  virtual uint32_t GetDefaultFramebuffer() const = 0;
  // Whether the two contexts share textures and buffers. Sharing is chosen
  // when a context is created; it cannot be added afterwards.
  virtual bool SharesWith(const GlContext* pOther) const = 0;
  // What the platform can say about the context (version, renderer), for logs.
  virtual const char* Describe() const { return ""; }
  // The size in pixels of what the context draws into as its screen; false
  // when the platform cannot say.
  virtual bool GetDrawableSize(int32_t& iWidth, int32_t& iHeight) const {
    (void)iWidth;
    (void)iHeight;
    return false;
  }

  // True when this context is the calling thread's current one.
  bool IsCurrent() const;
  // A number no other context of the process ever had (from 1): what was
  // made on a context can be told apart from what a later one made, even
  // at the same address.
  uint64_t GetSerial() const { return m_uSerial; }
  // Whether the context of that serial still exists (its objects with it).
  static bool IsAlive(uint64_t uSerial);

 protected:
  // Implementations record their activation and release here.
  static void NoteCurrent(GlContext* pContext);

 private:
  uint64_t m_uSerial = 0;
};

// The context made current on this thread through this layer, when it is
// still current; null otherwise.
GlContext* GlGetCurrentContext();

// The loader form the engine's entry-point table takes: pUser is a
// GlContext, asked for the name.
void* GlProcLoader(void* pUser, const char* pszName);

}  // namespace sys
