// The OpenGL API resource manager: releases every API resource (on a display
// reset or when the application resets its graphics). No API resources
// exist in this build; it counts the releases asked of it.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XOglApiResourceManager = {
    0xA8D2C872, 0x3DA9, 0x4BCB, {0xAC, 0xA2, 0x81, 0x06, 0xFE, 0xDD, 0xF2, 0x98}};

class XOglApiResourceManager : public QebObject<IXTypedObject, QEB::OnHeap>,
                               public QebSingleton<XOglApiResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XOglApiResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XOglApiResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  XOglApiResourceManager() = default;
  ~XOglApiResourceManager() override = default;

  // The singleton, made on first use.
  static XOglApiResourceManager* GetInstance();

  HRESULT ReleaseAllResources();
  uint32_t GetReleaseCount() const { return m_uReleases; }

 private:
  uint32_t m_uReleases = 0;
};
