// Bundle bytes for tests (the New* helpers hand out one reference): a graph set of typed items written by the binary
// object writer, as the bundler writes bundle and string-table files.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "tests/support/SceneLibraryStart.h"

namespace xrmbundletest {

inline void StartClasses() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}

inline std::vector<uint8_t> WriteRoot(IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  const HRESULT hr = pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  if (FAILED(hr)) return {};
  return QebMemoryStreamBytes(pStream);
}

// A graph set of the items (type, object, name) in order.
inline std::vector<uint8_t> WriteGraphSet(const std::vector<std::pair<GUID, IXUnknown*>>& items) {
  StartClasses();
  QebPtr<XGraphSet> pSet = new XGraphSet();
  for (const auto& [type, pObject] : items) pSet->AddGraph(&type, pObject, "");
  return WriteRoot(pSet.Get());
}

inline XCustomDescriptor* NewCustom(const char* pszName, int32_t iInit, int32_t iInstance, int32_t iRelease,
                                    int32_t iData) {
  auto* p = new XCustomDescriptor();
  p->SetResourceId(pszName);
  p->m_iInitCallbackIndex = iInit;
  p->m_iInstanceCallbackIndex = iInstance;
  p->m_iReleaseCallbackIndex = iRelease;
  p->m_iCustomDataIndex = iData;
  p->AddRef();
  return p;
}

inline XNullDescriptor* NewNull(const char* pszName) {
  auto* p = new XNullDescriptor();
  p->SetResourceId(pszName);
  p->AddRef();
  return p;
}

// String tables with the given callback names and custom data texts.
inline XBundleStringTables* NewStringTables(std::initializer_list<const char*> callbacks,
                                            std::initializer_list<const char*> customData) {
  StartClasses();
  IXUnknown* p = XBundleStringTables::c_class.CreateInstance();
  p->AddRef();
  auto* pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(p));
  pTables->Append(&XBundleStringTables::m_BundleNames, "WorldSystem");
  pTables->Append(&XBundleStringTables::m_SceneNames, "Main");
  for (const char* psz : callbacks) pTables->Append(&XBundleStringTables::m_CallbackFunctions, psz);
  for (const char* psz : customData) pTables->Append(&XBundleStringTables::m_CustomData, psz);
  return pTables;
}

// A sprite shader (one reference for the caller) whose first texture holds
// an empty OpenGL texture map: a bitmap's sheet.
inline XPsTexFont* NewSheetShader() {
  XPsTexFont* pFont = XSNewContainer<XPsTexFont>();
  XPsTextureReference* pTexture = XSNewContainer<XPsTextureReference>();
  pTexture->m_TextureMap = XSNewContainer<XOglTextureMap>();
  XMFImpl::AppendInterface(pFont, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pTexture)));
  pTexture->Release();
  return pFont;
}

}  // namespace xrmbundletest
