// A display: a drawing surface with a name, a size, a projection and a
// render context. The OpenGL display of a window and the logical displays
// that draw into another display's surface derive from it.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xmath/XMatrix4f.h"

// The render-context operations the display manager uses; the render
// back-end implements them.
class XDisplayContext {
 public:
  virtual ~XDisplayContext() = default;
  virtual HRESULT Begin() = 0;
  virtual HRESULT End() = 0;
  virtual HRESULT Reset() = 0;
  // The handle another context shares objects with.
  virtual void* GetHandle() = 0;
  // Shares textures and buffers with the context of that handle.
  virtual HRESULT ShareWith(void* hMasterContext) = 0;
  // True when this context uses another context's objects.
  virtual bool SharesAnother() = 0;
};

class XDisplayBase {
 public:
  static constexpr uint32_t kFlag_ProjectionBuilt = 0x1;

  XDisplayBase() = default;
  virtual ~XDisplayBase() = default;
  XDisplayBase(const XDisplayBase&) = delete;
  XDisplayBase& operator=(const XDisplayBase&) = delete;

  // Default state: "Default Display", 100 x 100, identity projection; then
  // the context (when there is one) is reset and its result returned.
  virtual HRESULT Reset();
  virtual HRESULT Initialise(uint32_t uId, void* pArgument1, void* pArgument2) = 0;
  virtual HRESULT Reinitialise(uint32_t uId, void* pArgument1, void* pArgument2) = 0;
  virtual void ReleaseResources() = 0;
  // Rebuilds the projection for a new size (nothing for the same size).
  virtual HRESULT SetSize(float fWidth, float fHeight);
  virtual XDisplayContext* GetContext() = 0;
  virtual bool IsLogical() const { return false; }
  virtual void Present() = 0;
  virtual void Reserved() {}

  uint32_t GetFlags() const { return m_uFlags; }
  uint32_t GetId() const { return m_uId; }
  const char* GetName() const { return m_strName.c_str(); }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  const XMatrix4f& GetProjection() const { return m_Projection; }
  float GetScale() const { return m_fScale; }

  // Set by the display manager when it registers the display.
  void SetIdentity(uint32_t uId, const char* pszName) {
    m_uId = uId;
    m_strName = pszName ? pszName : "";
  }

 protected:
  uint32_t m_uFlags = 0;
  uint32_t m_uId = 0;
  std::string m_strName;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  uint32_t m_uWord0 = 0;
  uint32_t m_uWord1 = 0;
  XMatrix4f m_Projection;
  float m_fScale = 1.0f;
};

// A display that draws into another (real) display's surface; it follows
// the logic, one Update per logic tick.
class XDisplayLogical : public XDisplayBase {
 public:
  XDisplayLogical() { Reset(); }

  HRESULT Initialise(uint32_t, void*, void*) override { return 0; }
  HRESULT Reinitialise(uint32_t, void*, void*) override { return 0; }
  void ReleaseResources() override {}
  // Draws through its real display's context.
  XDisplayContext* GetContext() override { return nullptr; }
  bool IsLogical() const override { return true; }
  void Present() override {}
  // Called on the main thread after each logic tick with the logic clock's
  // time at the start of the tick, in seconds; runs the update hook.
  virtual void Update(float fTime) {
    m_fLastUpdate = fTime;
    ++m_uUpdates;
    if (m_pfnUpdateHook) m_pfnUpdateHook(m_pHookUser, fTime);
  }
  // What draws into this display once per logic tick (null: nothing).
  using UpdateHook = void (*)(void* pUser, float fTime);
  void SetUpdateHook(UpdateHook pfnHook, void* pUser) {
    m_pfnUpdateHook = pfnHook;
    m_pHookUser = pUser;
  }
  UpdateHook GetUpdateHook() const { return m_pfnUpdateHook; }

  XDisplayBase* GetRealDisplay() const { return m_pRealDisplay; }
  void SetRealDisplay(XDisplayBase* pDisplay) { m_pRealDisplay = pDisplay; }
  float GetLastUpdateTime() const { return m_fLastUpdate; }
  uint32_t GetUpdateCount() const { return m_uUpdates; }

 private:
  XDisplayBase* m_pRealDisplay = nullptr;
  float m_fLastUpdate = 0.0f;
  uint32_t m_uUpdates = 0;
  UpdateHook m_pfnUpdateHook = nullptr;
  void* m_pHookUser = nullptr;
};
