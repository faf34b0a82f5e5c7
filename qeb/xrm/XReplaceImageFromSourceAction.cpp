/*
 * Swaps a texture map's image for a fresh load when the image's file was written after
 * m_uTimeStamp. Two visit handlers work as a pair: XReplaceTextureMap stores the current map in
 * the action and visits its texture, and XReplaceImage reads that map to know where the new image
 * goes. The handlers are bound to the action class through a method table that has to be
 * registered once. Set the time stamp first and a directory afterwards, because SetTimeStamp
 * clears both directory modes.
 */
#include "qeb/xrm/XReplaceImageFromSourceAction.h"

#include <cstring>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XTextureStage.h"

static const QebClassInfo s_XReplaceImageFromSourceActionInfo = {"XReplaceImageFromSourceAction",
                                                                 0,
                                                                 sizeof(XReplaceImageFromSourceAction),
                                                                 &CLSID_XReplaceImageFromSourceAction,
                                                                 &g_XrmUnit,
                                                                 0,
                                                                 0,
                                                                 0,
                                                                 nullptr,
                                                                 nullptr};
XActionClass XReplaceImageFromSourceAction::c_class(&s_XReplaceImageFromSourceActionInfo, &XAction::c_class,
                                                    &XActionCreate<XReplaceImageFromSourceAction>, kCategoryAction,
                                                    &XActionClass::RegisterActionClass);

HRESULT XReplaceImageFromSourceAction::Start(XContainer*) {
  // Only the map pointer is reset; the time stamp and the directory choice carry over to the next
  // walk.
  m_ParentTextureMap = nullptr;
  return S_OK;
}

HRESULT XReplaceImageFromSourceAction::SetTimeStamp(uint64_t uTime) {
  m_uTimeStamp = uTime;
  m_bBundleDirectoryMode = 0;
  m_bSourceDirectoryMode = 0;
  return S_OK;
}

// The two mode flags exclude each other, so the latest call wins. A null path is stored as an
// empty string.
HRESULT XReplaceImageFromSourceAction::SetBundleDirectory(const char* pszPath) {
  m_bBundleDirectoryMode = 1;
  m_bSourceDirectoryMode = 0;
  m_BundleDirectory = pszPath != nullptr ? pszPath : "";
  return S_OK;
}

HRESULT XReplaceImageFromSourceAction::SetSourceDirectory(const char* pszPath) {
  m_bSourceDirectoryMode = 1;
  m_bBundleDirectoryMode = 0;
  m_SourceDirectory = pszPath != nullptr ? pszPath : "";
  return S_OK;
}

namespace {

// A name from a loaded file stays below the folder it is joined to: no
// absolute path, drive, alias or ".." part.
bool XReplaceNameStaysInside(const char* pszName) {
  if (pszName == nullptr || pszName[0] == '\0' || pszName[0] == '/' || pszName[0] == '\\') return false;
  if (std::strchr(pszName, ':') != nullptr) return false;
  const char* p = pszName;
  // Takes one path part per round, with either slash as separator. Only a part of exactly two dots
  // is refused: "a/../b" fails in its second round, while "a..b/c" passes because its first part
  // is four characters long.
  while (*p != '\0') {
    const char* pEnd = p;
    while (*pEnd != '\0' && *pEnd != '/' && *pEnd != '\\') ++pEnd;
    if (pEnd - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *pEnd != '\0' ? pEnd + 1 : pEnd;
  }
  return true;
}

}  // namespace

XString XReplaceImageFromSourceAction::SourcePathOf(const XString& name) const {
  if (!XReplaceNameStaysInside(name.c_str())) return XString();
  if (m_bBundleDirectoryMode) return m_BundleDirectory + "../../.." + name;
  // Nothing is put between the two strings, so the source directory has to bring its own
  // separator: "art/" and "wall.png" give "art/wall.png".
  if (m_bSourceDirectoryMode) return m_SourceDirectory + name;
  return XString("images:/") + name;
}

namespace {

// The downcast is unchecked. It holds because the handlers below are registered under this
// action's class id.
XReplaceImageFromSourceAction* XReplaceOf(XActionBase* a) {
  return static_cast<XReplaceImageFromSourceAction*>(XAction::FromBase(a));
}

HRESULT XReplaceTextureMap(XActionBase* a, XContainer* p) {
  auto* pMap = static_cast<XTextureMap*>(p);
  // The map must be stored before the visit, since XReplaceImage runs inside it and finds the map
  // only here.
  XReplaceOf(a)->m_ParentTextureMap = pMap;
  QebActionVisit(a, pMap->m_Texture);
  return S_OK;
}

HRESULT XReplaceImage(XActionBase* a, XContainer* p) {
  XReplaceImageFromSourceAction* thisAction = XReplaceOf(a);
  QEB_ASSERT(thisAction->m_ParentTextureMap);
  XTextureMap* pMap = thisAction->m_ParentTextureMap;
  // A time stamp of 0 turns replacing off rather than matching every file.
  if (pMap == nullptr || thisAction->m_uTimeStamp == 0) return S_OK;
  const XString path = thisAction->SourcePathOf(static_cast<XImage*>(p)->m_Name);
  if (path.IsEmpty()) return S_OK;
  XFile file;
  XFileInfo info;
  if (file.GetFileInfo(path.c_str(), &info) < 0) return S_OK;
  // The write time comes in two 32-bit halves: high 1 and low 2 make 4294967298. The time stamp
  // has to use the same scale.
  const uint64_t uModified = (uint64_t{info.uLastWriteHigh} << 32) | info.uLastWriteLow;
  if (uModified <= thisAction->m_uTimeStamp) return S_OK;
  XResourceManager* resMgr = XResourceManager::GetInstance();
  QEB_ASSERT(resMgr);
  if (resMgr == nullptr) return S_OK;
  XImage* pImage = nullptr;
  if (resMgr->GetImage(path.c_str(), &pImage) >= 0 && pImage != nullptr) {
    // The map's own reference is taken before the old image is released, so getting the same image
    // back cannot drop its count to zero.
    pImage->AddRef();
    if (pMap->m_Texture != nullptr) pMap->m_Texture->Release();
    pMap->m_Texture = pImage;
    pMap->SetChanged();
  }
  // Gives up the reference received from GetImage; the map keeps the one added above.
  if (pImage != nullptr) pImage->Release();
  return S_OK;
}

const XActionMethodBinding kXReplaceImageFromSourceActionMethods[] = {
    {&CLSID_XTextureMap, &XReplaceTextureMap, 1, 0},
    {&CLSID_XImage, &XReplaceImage, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XReplaceImageFromSourceActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XReplaceImageFromSourceAction,
    "XReplaceImageFromSourceAction_Methods", nullptr, kXReplaceImageFromSourceActionMethods, 0};

}  // namespace

void Xrm_RegisterReplaceImageFromSourceMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XReplaceImageFromSourceActionMethodsNode);
}
