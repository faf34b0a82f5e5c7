// The bundler project of the boot bundles and their LiveLoad tree: one
// project node per bundle entry, and one processed file per entry holding
// that entry's descriptor alone, as the running game reads them in
// dynamic-loading mode.
#include <cstring>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "tools/bundles/BootBundles.h"

namespace BootBundles {

namespace {

template <class T>
QebPtr<T> LiveBundlesNew() {
  // The object is reached through its container base, and the cast down to T holds because T's own
  // class created it.
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

void LiveBundlesAdd(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
}

// The graph set of an object file's bytes, or null.
QebPtr<IXGraphSet> LiveBundlesGraphSet(const std::vector<uint8_t>& bytes) {
  IXUnknown* pRoot = nullptr;
  QebPtr<IXGraphSet> pSet;
  // Bytes that do not load, or whose root is no graph set, leave pSet null, which callers test as
  // the one sign of failure.
  if (SUCCEEDED(QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot)) && pRoot) {
    IXGraphSet* p = nullptr;
    // QueryInterface hands over a counted reference, so Attach takes it without adding another;
    // the root's own reference is released separately below.
    if (SUCCEEDED(pRoot->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&p)))) pSet.Attach(p);
  }
  if (pRoot) pRoot->Release();
  return pSet;
}

// The project node of an entry of the kind: meshes, bitmaps and texts by
// their own kinds (an object file named after the entry), every other kind
// as a custom entry, whose object file is "<name>.qeb" as well.
QebPtr<XBundleNode> LiveBundlesNode(int32_t iKind, const char* pszName) {
  QebPtr<XBundleNode> pNode;
  if (iKind == kRDT_Mesh) {
    QebPtr<XBundleMeshResource> pMesh = LiveBundlesNew<XBundleMeshResource>();
    pMesh->m_OutputGraphSetPath = pszName;
    // pMesh gives up its reference at the end of this block, so pNode has to hold one of its own
    // for the node to outlive it. The other kinds work the same way.
    pNode = pMesh.Get();
  } else if (iKind == kRDT_Bitmap) {
    QebPtr<XBundleBitmapResource> pBitmap = LiveBundlesNew<XBundleBitmapResource>();
    pBitmap->m_ImagePath = pszName;
    pNode = pBitmap.Get();
  } else if (iKind == kRDT_Text) {
    QebPtr<XBundleTextResource> pText = LiveBundlesNew<XBundleTextResource>();
    pText->m_FontPath = pszName;
    pNode = pText.Get();
  } else {
    pNode = LiveBundlesNew<XBundleCustomResource>().Get();
  }
  pNode->m_ResourceName = pszName;
  return pNode;
}

}  // namespace

// Works in one pass over the boot files: each named bundle becomes a group in the project, and
// each of its graphical resources becomes a node in that group plus one file in the list. The
// project is written last, once the groups are all in place. On failure, files may already hold
// entries made before the error, so a caller should use the results only when this returns true.
bool BuildLive(const std::vector<File>& boot, const std::string& strBundleRoot, std::vector<File>& files,
               File& project, std::string& strError) {
  StartClasses();
  files.clear();
  const File* pStrings = nullptr;
  for (const File& file : boot)
    if (file.strName == kStringTablesFile) pStrings = &file;
  QebPtr<IXGraphSet> pStringSet = pStrings ? LiveBundlesGraphSet(pStrings->bytes) : QebPtr<IXGraphSet>();
  IXUnknown* pItem = nullptr;
  // A missing tables file, one that does not load and one without the tables graph all end in the
  // same error.
  if (!pStringSet || FAILED(pStringSet->GetGraphOfType(&GUID_BundleStringTables, 0, &pItem)) || !pItem) {
    strError = std::string("no bundle string tables in ") + kStringTablesFile;
    return false;
  }
  QebPtr<IXUnknown> pHeldItem;
  // Keeps the tables object alive until the function returns, since pTables is a plain pointer
  // into it.
  pHeldItem.Attach(pItem);
  const auto* pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pItem));

  QebPtr<XBundleNode> pDoc = LiveBundlesNew<XBundleNode>();
  pDoc->m_ResourceName = "Zarns";
  QebPtr<XBundlerProjectSettings> pSettings = LiveBundlesNew<XBundlerProjectSettings>();
  XBundleStringTables::AppendText(pSettings->m_SKUNames, "FullGamePC");
  std::string strRoot = strBundleRoot;
  // The root path ends in a slash unless it is empty: "a/b" becomes "a/b/", and "a/b/" stays as it
  // is.
  if (!strRoot.empty() && strRoot.back() != '/') strRoot += '/';
  pSettings->m_ProjectRootPath = strRoot.c_str();
  XBundleStringTables::AppendText(pSettings->m_BundlesTargetPaths, "");
  LiveBundlesAdd(pDoc, pSettings);

  for (const File& file : boot) {
    if (!file.strName.ends_with(".bdl")) continue;
    const std::string strBundle = file.strName.substr(0, file.strName.size() - 4);
    int32_t iIndex = -1;
    // The search stops at the first match, so a name listed twice gets its lower index. That index
    // is what each of the bundle's nodes stores below.
    for (uint32_t i = 0; i < XBundleStringTables::Count(pTables->m_BundleNames) && iIndex < 0; ++i)
      if (strBundle == XBundleStringTables::Entry(pTables->m_BundleNames, i).c_str()) iIndex = static_cast<int32_t>(i);
    if (iIndex < 0) continue;  // a bundle the tables do not name has no project entries
    QebPtr<IXGraphSet> pSet = LiveBundlesGraphSet(file.bytes);
    if (!pSet) {
      strError = file.strName + ": does not read back";
      return false;
    }
    // The bundle's own group: not active itself, it holds the entries.
    QebPtr<XBundleNode> pGroup = LiveBundlesNew<XBundleNode>();
    pGroup->m_ResourceName = strBundle.c_str();
    // The group is added before its entries are looked at, so a bundle without graphical resources
    // still appears in the project, as an empty group.
    LiveBundlesAdd(pDoc, pGroup);
    for (uint32_t i = 0; i < pSet->GetGraphCount(); ++i) {
      GUID type{};
      IXUnknown* pObject = nullptr;
      if (FAILED(pSet->GetGraph(i, &type, &pObject, nullptr)) || !pObject) continue;
      QebPtr<IXUnknown> pHeld;
      pHeld.Attach(pObject);
      IXBaseResourceDescriptor* pInterface = nullptr;
      // The type is tested first, so the interface is asked for, and a reference gained, only for
      // graphical resources. Other graphs are skipped without an error.
      if (!QebIsEqualGUID(type, GUID_GraphicalResource) ||
          FAILED(pObject->QueryInterface(IID_IXBaseResourceDescriptor, reinterpret_cast<void**>(&pInterface))))
        continue;
      QebPtr<XBaseResourceDescriptor> pDescriptor;
      pDescriptor.Attach(static_cast<XBaseResourceDescriptor*>(pInterface));
      const char* pszName = pDescriptor->GetId();
      // The name becomes part of a file path, so an empty name, a separator, a colon or two dots
      // in a row stop the whole build. This also refuses a name such as "a..b".
      if (!*pszName || std::strpbrk(pszName, "/\\:") || std::strstr(pszName, "..")) {
        strError = file.strName + ": the entry '" + pszName + "' cannot name a file below LiveLoad";
        return false;
      }
      QebPtr<XBundleNode> pNode = LiveBundlesNode(pDescriptor->GetType(), pszName);
      pNode->m_BundleIndex = iIndex;
      // The flags are an array, cut here to a single element that marks the entry active.
      uint8_t* pActive = XMFImpl::Resize(&pNode->m_ActiveFlag, 1, 1, XMFImpl::kDiscard);
      pActive[0] = 1;
      LiveBundlesAdd(pGroup, pNode);
      QebPtr<XGraphSet> pEntry = new XGraphSet();
      pEntry->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pDescriptor.Get()), pszName);
      // The node supplies the last part of the path, so it has to exist by now. For entry "Foo" in
      // bundle "Core", an object file name of "Foo.qeb" gives "LiveLoad/Core/Foo_Foo.qeb".
      File live{"LiveLoad/" + strBundle + "/" + pszName + "_" + pNode->GetObjectFileName().c_str(),
                WriteObjectFile(pEntry.Get())};
      // Empty bytes are the only sign that writing failed; the same holds for the project below.
      if (live.bytes.empty()) {
        strError = live.strName + ": could not be written";
        return false;
      }
      files.push_back(std::move(live));
    }
  }
  project = File{kProjectFile, pDoc->WriteAsProject()};
  if (project.bytes.empty()) {
    strError = std::string(kProjectFile) + ": could not be written";
    return false;
  }
  return true;
}

}  // namespace BootBundles
