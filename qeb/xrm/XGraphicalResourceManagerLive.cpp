// The graphical resource manager's dynamic loading: the bundler project
// document, the bundles of the project loaded entry by entry from their
// processed files, the watcher on the folder they are processed into, and
// the replacement of a bundle whose file changes while the game runs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XFileSystemStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCollectBundleNodesAction.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XReplaceImageFromSourceAction.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xutil/XReadDirectoryChanges.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace XGrmLiveImpl {

// Longest environment value taken as the project's root.
constexpr size_t kMaxEnvironmentValue = 1024;
// The watcher's queue and read buffer.
constexpr uint32_t kWatcherQueue = 1000;
constexpr uint32_t kWatcherFilter = 0x51;  // file name, last write, creation
constexpr uint32_t kWatcherBuffer = 16384;

// Folds only the letters A to Z, byte by byte and without the locale, so UTF-8 bytes pass through
// unchanged. BuildLivePathIndex and OnFileChanged both pass their keys through here; a key folded
// on one side only would not be found.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A name that stays one entry below its folder: no "..", no separator, no
// drive or alias colon.
bool IsPlainName(const char* psz) {
  // Null and empty are refused too, so an entry without an object file name gets no live path from
  // GetLivePath.
  if (!psz || !*psz) return false;
  // Two dots are refused anywhere in the name, not just as a whole path part: "a..b" fails
  // although it climbs nowhere.
  if (std::strstr(psz, "..")) return false;
  return std::strpbrk(psz, "/\\:") == nullptr;
}

// Every bundle node of the tree below (and with) the node, parents before
// their children, each once. False, visiting nothing, when a node is its
// own ancestor: a document with a cycle is no tree to walk.
template <class F>
bool VisitBundleNodes(XInteriorNode* pRoot, F&& f) {
  // An empty tree counts as a well-formed one, so the callback does not run and the result is
  // true.
  if (!pRoot) return true;
  // First the shape: an explicit stack, so that a deep document cannot
  // overflow the thread's; a node still on the path is an ancestor.
  struct Frame {
    XInteriorNode* pNode;
    uint32_t uNext;
  };
  std::vector<Frame> path{{pRoot, 0}};
  // Two sets with different jobs: onPath holds the ancestors of the current node and finds cycles,
  // seen holds every node met so far and finds sharing. A node in seen but not in onPath is merely
  // shared and is no error.
  std::unordered_set<XInteriorNode*> onPath{pRoot};
  std::vector<XInteriorNode*> order{pRoot};
  std::unordered_set<XInteriorNode*> seen{pRoot};
  while (!path.empty()) {
    // This reference is good only until the push_back at the end of the round, which may move the
    // vector's storage; uNext is therefore advanced before the push.
    Frame& rTop = path.back();
    if (rTop.uNext >= XSListCount(rTop.pNode->m_Children)) {
      // All children are done, so the node stops being an ancestor. If it stayed in onPath, a
      // second parent reaching it later would be taken for a cycle.
      onPath.erase(rTop.pNode);
      path.pop_back();
      continue;
    }
    XContainer* pChild = XSListEntry(rTop.pNode->m_Children, rTop.uNext++);
    if (!pChild || !pChild->GetClass()->IsKindOf(&XInteriorNode::c_class)) continue;
    auto* pNode = static_cast<XInteriorNode*>(pChild);
    // This test has to come before the one on seen: an ancestor is in both sets, and the other
    // order would skip it as merely shared and miss the cycle.
    if (onPath.count(pNode)) return false;
    if (!seen.insert(pNode).second) continue;  // shared below two parents: visited once
    order.push_back(pNode);
    onPath.insert(pNode);
    path.push_back(Frame{pNode, 0});
  }
  // The callbacks run only once the whole shape is known to be sound, so a caller sees either
  // every bundle node or none.
  for (XInteriorNode* pNode : order)
    if (pNode->GetClass()->IsKindOf(&XBundleNode::c_class)) f(static_cast<XBundleNode*>(pNode));
  return true;
}

// Empties the children of every interior node reachable from the root, so
// that a document whose nodes hold each other goes when it is released.
void DropChildren(XInteriorNode* pRoot) {
  // Works in two passes: first every reachable interior node is collected, then the child lists
  // are emptied. Cutting during the walk would lose the way to the deeper nodes. The seen set ends
  // the walk on a cycle.
  std::vector<XInteriorNode*> pending{pRoot};
  std::unordered_set<XInteriorNode*> seen{pRoot};
  std::vector<QebPtr<XInteriorNode>> held;
  while (!pending.empty()) {
    XInteriorNode* pNode = pending.back();
    pending.pop_back();
    // The extra reference keeps each node alive through the second pass, where emptying one node's
    // list may drop the last other reference to a node still waiting its turn.
    held.emplace_back(pNode);
    const uint32_t uCount = XSListCount(pNode->m_Children);
    for (uint32_t i = 0; i < uCount; ++i) {
      XContainer* pChild = XSListEntry(pNode->m_Children, i);
      if (pChild && pChild->GetClass()->IsKindOf(&XInteriorNode::c_class) &&
          seen.insert(static_cast<XInteriorNode*>(pChild)).second)
        pending.push_back(static_cast<XInteriorNode*>(pChild));
    }
  }
  for (const QebPtr<XInteriorNode>& pNode : held) {
    // The count is read again for each node and an empty list is left alone, so RemoveInterfaces
    // gets no empty range.
    const uint32_t uCount = XSListCount(pNode->m_Children);
    if (uCount) XMFImpl::RemoveInterfaces(pNode.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children), 0, uCount);
  }
}

// The root's graph set (one reference), or null.
IXGraphSet* GraphSetOfRoot(IXUnknown* pRoot) {
  // QueryInterface hands over a reference of its own, so the set stays usable after the caller
  // releases the root. The caller must release the set; the callers here do so by attaching it to
  // a QebPtr.
  IXGraphSet* pSet = nullptr;
  if (!pRoot || FAILED(pRoot->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet)))) return nullptr;
  return pSet;
}

// Backslashes of an engine path become "/" for the storage.
std::string ForwardSlashes(const char* psz) {
  std::string s = psz ? psz : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace XGrmLiveImpl

// The result of the load is dropped and 0 is returned in any case. Whether a project was taken
// shows in m_strBundlerProjectPath, which the failing ways out of the load set back to empty.
HRESULT XGraphicalResourceManager::SetBundlerProjectPath(const char* pszPath) {
  m_strBundlerProjectPath = pszPath ? pszPath : "";
  LoadBundlerProject(pszPath);
  return 0;
}

// Takes down all that belongs to one project. The watcher goes first, so no further changes are
// gathered, then the path index, which is built from the document's nodes, then the settings and
// the document. Clearing m_bBundlePathSet makes the next project work out its own root. The
// project path string is left alone, since the loader sets it before calling here.
void XGraphicalResourceManager::ReleaseProject() {
  m_pWatcher.reset();
  m_LivePaths.clear();
  m_bLivePathsBuilt = false;
  if (m_pProjectSettings) m_pProjectSettings->Release();
  m_pProjectSettings = nullptr;
  if (m_pProjectDoc) m_pProjectDoc->Release();
  m_pProjectDoc = nullptr;
  m_sBundlePath = "";
  m_bBundlePathSet = false;
}

// A missing path or a file that does not open is an ordinary case and returns 0; only a file that
// opens but holds no usable project gives a failure code.
HRESULT XGraphicalResourceManager::LoadBundlerProject(const char* pszPath) {
  XFile file;
  if (!pszPath || FAILED(file.Open(pszPath, kOpen_Read))) {
    // No project: bundles load in normal mode.
    m_strBundlerProjectPath = "";
    return 0;
  }
  const HRESULT hr = LoadBundlerProjectFromStream(file.GetStream(), pszPath);
  file.Close();
  return hr;
}

// Reads the document, checks it step by step and starts the watcher last. Every refusal goes
// through stayNormal, which undoes whatever was set up so far, so a failed load leaves no
// half-loaded project behind.
HRESULT XGraphicalResourceManager::LoadBundlerProjectFromStream(IXStream* pStream, const char* pszLabel) {
  using namespace XGrmLiveImpl;
  const char* pszName = pszLabel ? pszLabel : "";
  // The label only fills in for a missing path, as when the project comes straight from a stream
  // or from memory; a path stored by SetBundlerProjectPath is kept.
  if (m_strBundlerProjectPath.IsEmpty()) m_strBundlerProjectPath = pszName;
  ReleaseProject();
  auto stayNormal = [this, pszName](const char* pszWhy) {
    QebPrintf("XGraphicalResourceManager: the bundler project %s %s: bundles load in normal mode\n", pszName,
              pszWhy);
    ReleaseProject();
    m_strBundlerProjectPath = "";
    return E_FAIL;
  };
  if (!pStream) return stayNormal("has no stream");
  QebPtr<XBufferedStream> pBuffer = XBufferedStream::Create();
  QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
  if (!pBuffer || !pReader) return stayNormal("cannot be read (no reader)");
  pBuffer->SetStream(pStream);
  pReader->SetStream(pBuffer);
  IXSerializable* pRoot = nullptr;
  const HRESULT hrRead = pReader->ReadObject(&pRoot, "QebBundlerDoc", 0);
  // The reader and the buffer let go of the stream as soon as the read is over, because it belongs
  // to the caller: LoadBundlerProject closes its file right after this method returns.
  pReader->SetStream(nullptr);
  pBuffer->SetStream(nullptr);
  QebPtr<IXSerializable> pHeld;
  // Attach takes over the reference that came with the object, without adding one. The root is
  // thus released on every return below, even if the read failed after producing an object, and
  // the members need an AddRef of their own.
  pHeld.Attach(pRoot);
  if (FAILED(hrRead) || !pRoot) return stayNormal("does not parse as an object stream");
  if (!pRoot->GetClass()->IsKindOf(&XBundleNode::c_class)) return stayNormal("holds no bundle node as its root");
  auto* pDoc = static_cast<XBundleNode*>(XContainerFromUnknown(pRoot));
  XBundlerProjectSettings* pSettings = nullptr;
  const uint32_t uChildren = XSListCount(pDoc->m_Children);
  // Only direct children of the root are searched, and the first settings object found wins.
  for (uint32_t i = 0; i < uChildren && !pSettings; ++i) {
    XContainer* pChild = XSListEntry(pDoc->m_Children, i);
    if (pChild && pChild->GetClass()->IsKindOf(&XBundlerProjectSettings::c_class))
      pSettings = static_cast<XBundlerProjectSettings*>(pChild);
  }
  if (!pSettings) return stayNormal("has no project settings");
  pDoc->AddRef();
  m_pProjectDoc = pDoc;
  pSettings->AddRef();
  m_pProjectSettings = pSettings;
  // SKU 0 is the fallback: SetActiveSku leaves the index alone when the project lists no such
  // name, and its result is not checked here. This must come before GetBundleRootPath, which picks
  // the target folder by this index and then keeps the path.
  m_iActiveSku = 0;
  SetActiveSku("FullGamePC");

  // Nodes whose bundle index names no bundle are left out of every look-up.
  const uint32_t uBundles = m_pBundleStrings ? XBundleStringTables::Count(m_pBundleStrings->m_BundleNames) : 0u;
  const bool bTree = VisitBundleNodes(m_pProjectDoc, [&](XBundleNode* pNode) {
    const int32_t iIndex = pNode->GetBundleIndex();
    // An index of -1 means that the node belongs to no bundle and is passed over silently. With 10
    // bundle names, 0 to 9 are good, while 10 or -2 is reported. The node stays in the document;
    // the look-ups test the range again.
    if (iIndex != -1 && (iIndex < 0 || static_cast<uint32_t>(iIndex) >= uBundles))
      QebPrintf("XGraphicalResourceManager: the bundler project %s: node '%s' has bundle index %d outside the %u "
                "bundle names: skipped\n",
                pszName, pNode->m_ResourceName.c_str(), iIndex, uBundles);
  });
  if (!bTree) {
    // Releasing the document alone would not free nodes that hold each other in a cycle, so the
    // links are cut first, while m_pProjectDoc still points to the root.
    DropChildren(m_pProjectDoc);
    return stayNormal("holds a node below itself");
  }

  const XString& strRoot = GetBundleRootPath();
  if (strRoot.IsEmpty()) return stayNormal("names no bundle root folder");
  if (m_bWatcherWanted) m_pWatcher = std::make_unique<XReadDirectoryChanges>(kWatcherQueue);
  // Failing to watch the folder does not fail the load: the project stays active and its bundles
  // still load from their processed files, but changes go unnoticed.
  if (m_pWatcher && FAILED(m_pWatcher->AddDirectory(strRoot.c_str(), true, kWatcherFilter, nullptr, this, 1, kWatcherBuffer))) {
    QebPrintf("XGraphicalResourceManager: the bundle root %s cannot be watched: changed bundles are not reloaded\n",
              strRoot.c_str());
    m_pWatcher.reset();
  }
  QebPrintf("XGraphicalResourceManager: dynamic loading from the bundler project %s, SKU %d, watching %s, live load %s\n",
            pszName, m_iActiveSku, m_pWatcher ? strRoot.c_str() : "nothing", IsLiveLoad() ? "on" : "off");
  return 0;
}

HRESULT XGraphicalResourceManager::LoadBundlerProjectFromMemory(const void* pBytes, uint32_t uLength,
                                                                const char* pszLabel) {
  // The stream lives only as long as this call, which is enough because the loader detaches from
  // it once the document is read. A null stream is refused there.
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pBytes, uLength));
  return LoadBundlerProjectFromStream(pStream, pszLabel);
}

// The result is the reverse of what one might expect: false means the SKU was found and made
// active, true means nothing was changed. The comparison is case-sensitive.
bool XGraphicalResourceManager::SetActiveSku(const char* pszName) {
  QEB_ASSERT(m_pProjectSettings != nullptr && "c_pProjectSettings");
  if (!m_pProjectSettings || !pszName) return true;
  const QebArray* pNames = m_pProjectSettings->m_SKUNames;
  const uint32_t uCount = XBundleStringTables::Count(pNames);
  for (uint32_t i = 0; i < uCount; ++i) {
    if (std::strcmp(XBundleStringTables::Entry(pNames, i).c_str(), pszName) != 0) continue;
    m_iActiveSku = static_cast<int32_t>(i);
    return false;
  }
  return true;
}

// Turns a bundle file name into its index in the bundle name table, or -1. The folder part and the
// extension are cut off first: "Bundles\Chars.bundle" is looked up as "Chars". The comparison is
// case-sensitive and the first match wins.
int32_t XGraphicalResourceManager::FindBundleIndex(const char* pszName) const {
  QEB_ASSERT(m_pBundleStrings != 0 && "c_pBundleStrings!= 0");
  if (!m_pBundleStrings || !pszName) return -1;
  // The cut is made at the first separator, and a slash is looked for only if there is no
  // backslash. "a/b/Chars" therefore becomes "b/Chars", not "Chars".
  const char* pszBase = std::strchr(pszName, '\\');
  if (!pszBase) pszBase = std::strchr(pszName, '/');
  pszBase = pszBase ? pszBase + 1 : pszName;
  // The name ends at its first dot, so "Chars.v2.bundle" also gives "Chars". The dot is searched
  // after the folder is cut, so a dot in the folder name does no harm.
  const char* pszDot = std::strchr(pszBase, '.');
  const std::string strBase(pszBase, pszDot ? static_cast<size_t>(pszDot - pszBase) : std::strlen(pszBase));
  const QebArray* pNames = m_pBundleStrings->m_BundleNames;
  const uint32_t uCount = XBundleStringTables::Count(pNames);
  for (uint32_t i = 0; i < uCount; ++i)
    if (strBase == XBundleStringTables::Entry(pNames, i).c_str()) return static_cast<int32_t>(i);
  return -1;
}

XString XGraphicalResourceManager::GetBundleName(const XBundleNode* pNode) const {
  // A node without a bundle gives an empty name quietly, whereas any other index outside the table
  // raises the assertion below before giving the same empty result.
  if (!pNode || pNode->GetBundleIndex() == -1) return XString();
  QEB_ASSERT(m_pBundleStrings != NULL && "c_pBundleStrings != NULL");
  const uint32_t uCount = m_pBundleStrings ? XBundleStringTables::Count(m_pBundleStrings->m_BundleNames) : 0u;
  if (pNode->GetBundleIndex() < 0 || static_cast<uint32_t>(pNode->GetBundleIndex()) >= uCount) {
    QebAssertFailed(__FILE__, __LINE__, "node->GetBundleIndex() < (int) uCount && node->GetBundleIndex() >= 0");
    return XString();
  }
  return XBundleStringTables::Entry(m_pBundleStrings->m_BundleNames, static_cast<uint32_t>(pNode->GetBundleIndex()));
}

// Builds the alias path of an entry's processed file, or an empty string if there is no root, no
// node or a part that is not a plain name. Bundle "Chars", resource "Hero" and object file
// "mesh.bin" give "bundles:\LiveLoad\Chars\Hero_mesh.bin". Callers must test for empty before
// loading.
XString XGraphicalResourceManager::GetLivePath(const XBundleNode* pNode) {
  using namespace XGrmLiveImpl;
  const bool bRoot = !GetBundleRootPath().IsEmpty();
  QEB_ASSERT(bRoot);
  if (!bRoot || !pNode) return XString();
  const XString strBundle = GetBundleName(pNode);
  const XString strObject = pNode->GetObjectFileName();
  // Every part is one name: the path stays below LiveLoad.
  if (!IsPlainName(strBundle.c_str()) || !IsPlainName(pNode->m_ResourceName.c_str()) ||
      !IsPlainName(strObject.c_str())) {
    QebPrintf("XGraphicalResourceManager: the bundle entry '%s' ('%s', '%s') would leave the LiveLoad folder: "
              "refused\n",
              pNode->m_ResourceName.c_str(), strBundle.c_str(), strObject.c_str());
    return XString();
  }
  return XString("bundles:\\LiveLoad\\") + strBundle + "\\" + pNode->m_ResourceName + "_" + strObject;
}

// Works out the root once and keeps it, empty results included, until ReleaseProject clears the
// flag. Without settings nothing is marked as done, so a later call can still compute it.
const XString& XGraphicalResourceManager::GetBundleRootPath() {
  using namespace XGrmLiveImpl;
  if (m_bBundlePathSet || !m_pProjectSettings) return m_sBundlePath;
  m_bBundlePathSet = true;
  std::string strRoot;
  const XString& strVariable = m_pProjectSettings->m_ProjectEnvironmentVariable;
  if (!strVariable.IsEmpty()) {
    const char* pszValue = std::getenv(strVariable.c_str());
    if (pszValue && std::strlen(pszValue) > kMaxEnvironmentValue) {
      QebPrintf("XGraphicalResourceManager: the environment variable %s is longer than %u characters: refused\n",
                strVariable.c_str(), static_cast<uint32_t>(kMaxEnvironmentValue));
      m_sBundlePath = "";
      return m_sBundlePath;
    }
    // Once the settings name a variable, it alone decides: if it is unset or empty the root stays
    // empty, with no fall-back to the project root path in the settings.
    if (!pszValue || !*pszValue) {
      m_sBundlePath = "";
      return m_sBundlePath;
    }
    // The separator is added here because the target path is appended directly below. A variable
    // holding "D:/game" and the target "out/pc" give "D:/game/out/pc".
    strRoot = std::string(pszValue) + "/";
  } else {
    strRoot = m_pProjectSettings->m_ProjectRootPath.c_str();
  }
  if (strRoot.empty()) {
    m_sBundlePath = "";
    return m_sBundlePath;
  }
  // The root keeps its case: on a case-sensitive file system a lower-cased
  // root names no folder. Comparisons are case-blind instead.
  strRoot += XBundleStringTables::Entry(m_pProjectSettings->m_BundlesTargetPaths,
                                        m_iActiveSku < 0 ? 0u : static_cast<uint32_t>(m_iActiveSku))
                 .c_str();
  m_sBundlePath = ForwardSlashes(strRoot.c_str()).c_str();
  return m_sBundlePath;
}

// Brings alias paths, relative paths and host paths to one form with forward slashes. The index
// keys come from "bundles:" aliases and the watcher reports host paths, so both must pass through
// here before they can be compared.
std::string XGraphicalResourceManager::HostFormOf(const char* pszPath) {
  using namespace XGrmLiveImpl;
  const std::string strPath = ForwardSlashes(pszPath);
  if (strPath.empty()) return strPath;
  // The colon's position tells an alias from a drive: in "C:/x" it is at 1 and the path is treated
  // as a host path, in "bundles:/x" it is at 7 and the path is an alias.
  const size_t uColon = strPath.find(':');
  if (uColon != std::string::npos && uColon > 1) {
    // An alias: the host file the storage serves it from.
    const std::string strHost = QebHostPathOf(strPath.c_str());
    return ForwardSlashes(strHost.empty() ? strPath.c_str() : strHost.c_str());
  }
  XString strHost;
  const char* pszHost = XFileSystemStream::ResolveHostPath(strPath.c_str(), false, strHost) ? strHost.c_str()
                                                                                            : strPath.c_str();
  return ForwardSlashes(sys::AbsoluteHostPath(pszHost).c_str());
}

// Runs the collecting action over the project document, limited to one bundle and the active SKU.
// The result holds plain pointers without references, so it must not be used after the project is
// released.
std::vector<XBundleNode*> XGraphicalResourceManager::CollectProjectNodes(int32_t iBundleIndex) const {
  std::vector<XBundleNode*> nodes;
  if (!m_pProjectDoc) return nodes;
  IXUnknown* pUnknown = XCollectBundleNodesAction::c_class.CreateInstance();
  if (!pUnknown) return nodes;
  pUnknown->AddRef();
  auto* pCollect = static_cast<XCollectBundleNodesAction*>(static_cast<IXAction*>(pUnknown));
  pCollect->SetBundleIndex(iBundleIndex);
  pCollect->SetSkuIndex(m_iActiveSku);
  pCollect->Apply(m_pProjectDoc);
  pCollect->GetCollectedNodes(&nodes);
  // Gives back the reference taken above. The nodes were copied into the local vector before this,
  // so the list does not depend on the action any more.
  pUnknown->Release();
  return nodes;
}

// Loads or unloads a bundle entry by entry. Each entry has its own record named
// "<bundle>:<entry>", so that ReplaceBundle can later exchange a single one. An entry that cannot
// be loaded does not stop the others, and the result is 0 regardless.
HRESULT XGraphicalResourceManager::LoadProjectBundle(const char* pszName, bool bUnload) {
  const int32_t iIndex = FindBundleIndex(pszName);
  for (XBundleNode* pNode : CollectProjectNodes(iIndex)) {
    if (pNode->GetObjectFileName().IsEmpty()) continue;
    const XString strRecord = GetBundleName(pNode) + ":" + pNode->m_ResourceName;
    if (bUnload) {
      // Entries without a record are passed over, so unloading a bundle of which only some entries
      // were loaded is fine.
      if (FindBundleRecord(strRecord.c_str())) UnloadBundleByName(strRecord.c_str());
      continue;
    }
    const XString strLive = GetLivePath(pNode);
    if (strLive.IsEmpty()) continue;
    LoadBundleFromFile(XGrmLiveImpl::ForwardSlashes(strLive.c_str()).c_str(), strRecord.c_str());
  }
  return 0;
}

// A name missing from the bundle name table goes to the ordinary file loader even while a project
// is active, so bundles outside the table can still be loaded.
HRESULT XGraphicalResourceManager::LoadBundle(const char* pszName) {
  if (!IsDynamicLoading() || FindBundleIndex(pszName) < 0) return LoadBundleFile(pszName);
  return LoadProjectBundle(pszName, false);
}

HRESULT XGraphicalResourceManager::UnloadBundle(const char* pszName) {
  if (!IsDynamicLoading()) return UnloadBundleByName(pszName);
  if (FindBundleIndex(pszName) < 0) return 1;
  return LoadProjectBundle(pszName, true);
}

// Bundles loaded whole before the project was active have one record each. This moves their
// descriptors into records per entry, the form LoadProjectBundle produces, so that a changed file
// finds its record. Descriptors matching no project node stay where they are. Returns the number
// moved.
uint32_t XGraphicalResourceManager::AdoptLoadedBundles() {
  if (!IsDynamicLoading()) return 0;
  uint32_t uAdopted = 0;
  // The records as they are now: the new ones go to the front.
  std::vector<XString> names;
  for (const BundleRecord& rRecord : m_BundleRecords) names.push_back(rRecord.strName);
  for (const XString& strName : names) {
    // An entry's own record ("<bundle>:<entry>") names no bundle file.
    const int32_t iIndex = FindBundleIndex(strName.c_str());
    if (iIndex < 0) continue;
    for (XBundleNode* pNode : CollectProjectNodes(iIndex)) {
      if (pNode->GetObjectFileName().IsEmpty() || GetLivePath(pNode).IsEmpty()) continue;
      const XString strRecord = GetBundleName(pNode) + ":" + pNode->m_ResourceName;
      if (FindBundleRecord(strRecord.c_str())) continue;
      // The record is looked up afresh for every node because the insert at the end of the round
      // shifts the records and makes earlier iterators invalid.
      auto it = std::find_if(m_BundleRecords.begin(), m_BundleRecords.end(),
                             [&](const BundleRecord& r) { return r.strName == strName; });
      if (it == m_BundleRecords.end()) break;
      auto found = std::find_if(it->descriptors.begin(), it->descriptors.end(), [&](const auto& p) {
        return std::strcmp(p->GetId(), pNode->m_ResourceName.c_str()) == 0;
      });
      if (found == it->descriptors.end()) continue;
      // A reference is taken before the erase, which could otherwise drop the last one and destroy
      // the descriptor on its way to the new record.
      QebPtr<XBaseResourceDescriptor> pDescriptor = *found;
      it->descriptors.erase(found);
      m_BundleRecords.insert(m_BundleRecords.begin(),
                             BundleRecord{strRecord, HashRecordName(strRecord.c_str()), {pDescriptor}});
      ++uAdopted;
    }
  }
  return uAdopted;
}

void XGraphicalResourceManager::BuildLivePathIndex() {
  m_LivePaths.clear();
  // Set before the early return, so that an index that turns out empty is not built again on every
  // file change.
  m_bLivePathsBuilt = true;
  if (!m_pProjectDoc || !m_pBundleStrings) return;
  const uint32_t uBundles = XBundleStringTables::Count(m_pBundleStrings->m_BundleNames);
  XGrmLiveImpl::VisitBundleNodes(m_pProjectDoc, [&](XBundleNode* pNode) {
    const int32_t iIndex = pNode->GetBundleIndex();
    if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= uBundles || pNode->GetObjectFileName().IsEmpty()) return;
    const XString strLive = GetLivePath(pNode);
    if (strLive.IsEmpty()) return;
    // The last node of a path wins.
    m_LivePaths[XGrmLiveImpl::LowerAscii(HostFormOf(strLive.c_str()))] =
        LivePathEntry{pNode, GetBundleName(pNode) + ":" + pNode->m_ResourceName, strLive};
  });
}

// Maps a changed host path to its bundle entry and has that entry replaced. The index is built on
// the first change rather than at load time. Paths that belong to no entry are ignored with 0.
HRESULT XGraphicalResourceManager::OnFileChanged(const char* pszPath) {
  if (!IsDynamicLoading() || !pszPath) return 0;
  if (!m_bLivePathsBuilt) BuildLivePathIndex();
  const std::string strKey = XGrmLiveImpl::LowerAscii(HostFormOf(pszPath));
  // Repeats are dropped only while a replacement is running, that is, when loading the file
  // reports the same path again. Once it is over, a new change to the same file is handled as
  // usual.
  const bool bRepeat = m_bReplacing && strKey == m_strLastSearchedPath.c_str();
  m_strLastSearchedPath = strKey.c_str();
  const auto it = m_LivePaths.find(strKey);
  if (bRepeat || it == m_LivePaths.end()) return 0;
  // The file is read through its live path: the storage serves the alias,
  // not the watcher's host path.
  const LivePathEntry entry = it->second;
  return ReplaceBundle(entry.strRecordName.c_str(), entry.strLivePath.c_str());
}

// Loads the new data from the buffer if there is one, otherwise from the path, and hands each new
// mesh to the old descriptor at the same position. The old descriptor stays in the record, so
// whatever refers to it goes on working. Descriptors other than meshes are left as they are.
HRESULT XGraphicalResourceManager::ReplaceBundle(const char* pszRecordName, const char* pszPath, const void* pBuffer,
                                                 uint32_t uLength) {
  using namespace XGrmLiveImpl;
  if (!IsDynamicLoading() || !pszRecordName || (!pszPath && !pBuffer)) return 0;
  const BundleRecord* pRecord = FindBundle(pszRecordName);
  if (!pRecord) return 0;
  m_bReplacing = true;
  // The flag is clear on every way out.
  struct ClearOnExit {
    bool& rFlag;
    ~ClearOnExit() { rFlag = false; }
  } clear{m_bReplacing};
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = pBuffer ? QebLoadObjectFromMemory(pBuffer, uLength, &pRoot)
                             : QebLoadObject(ForwardSlashes(pszPath).c_str(), &pRoot, nullptr);
  QebPtr<IXGraphSet> pSet;
  if (SUCCEEDED(hr)) pSet.Attach(GraphSetOfRoot(pRoot));
  // The graph set holds its own reference by now, so the root can go; it is released here for the
  // failing case as well.
  if (pRoot) pRoot->Release();
  if (FAILED(hr)) return 0;  // a file that does not read keeps the old data
  if (!pSet) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  // The record may move while descriptors load: keep its descriptors.
  const std::vector<QebPtr<XBaseResourceDescriptor>> old = pRecord->descriptors;
  // Old and new descriptors are paired by position, and the shorter list sets the limit: with 5
  // old ones and 3 new ones, the first 3 are looked at and the last 2 keep their data.
  const uint32_t uCount = std::min<uint32_t>(static_cast<uint32_t>(old.size()), pSet->GetGraphCount());
  uint32_t uMoved = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    GUID gObjectType{};
    IXUnknown* pObject = nullptr;
    if (FAILED(pSet->GetGraph(i, &gObjectType, &pObject, nullptr))) continue;
    QebPtr<IXUnknown> pItem;
    pItem.Attach(pObject);
    QEB_ASSERT(QebIsEqualGUID( gObjectType, GUID_GraphicalResource ));
    IXBaseResourceDescriptor* pInterface = nullptr;
    if (!pObject || FAILED(pObject->QueryInterface(IID_IXBaseResourceDescriptor, reinterpret_cast<void**>(&pInterface))) ||
        !pInterface)
      continue;
    QebPtr<XBaseResourceDescriptor> pNew;
    pNew.Attach(static_cast<XBaseResourceDescriptor*>(pInterface));
    pNew->Load();
    XBaseResourceDescriptor* pOld = old[i];
    // Both sides must be meshes, since the casts below are unchecked. A pair of another kind, or
    // an empty old slot, is skipped and the rest goes on.
    if (!pNew->GetClass()->IsKindOf(&XMeshDescriptor::c_class) || !pOld ||
        !pOld->GetClass()->IsKindOf(&XMeshDescriptor::c_class))
      continue;
    QebDebugPrintf(0, "replacing Bundle with a new one %s\n", pszRecordName);
    auto* pOldMesh = static_cast<XMeshDescriptor*>(pOld);
    uMoved += pOldMesh->GetInstanceCount();
    pOldMesh->OnFileChanged(static_cast<XMeshDescriptor*>(pNew.Get()));
  }
  // The callback runs after the last pair, also with a count of 0 when no mesh was replaced. It
  // does not run if the file could not be read.
  if (m_pfnReplaced) m_pfnReplaced(pszRecordName, uMoved, m_pReplacedContext);
  return 0;
}

void XGraphicalResourceManager::PushChangedPathForTest(const char* pszPath) {
  if (pszPath) m_TestChangedPaths.emplace_back(pszPath);
}

void XGraphicalResourceManager::DrainWatcher() {
  // Paths handed in by tests first, then the watcher's, each in turn.
  std::vector<std::string> pushed;
  // The list is swapped out before the loop, so a path pushed during a replacement waits for the
  // next drain instead of changing the vector being walked.
  pushed.swap(m_TestChangedPaths);
  for (const std::string& strPath : pushed) OnFileChanged(strPath.c_str());
  if (!m_pWatcher) return;
  // Lost changes are only reported. The entries concerned keep their old data until their files
  // change again.
  if (m_pWatcher->CheckOverflow())
    QebPrintf("XGraphicalResourceManager: the bundle watcher lost changes to a full queue\n");
  uint32_t uAction = 0;
  std::string strPath;
  while (m_pWatcher->Pop(uAction, strPath)) OnFileChanged(strPath.c_str());
}

// Brings a mesh up to date with its source in two steps: the graph is reloaded if the art file is
// newer than the mesh, then the images are checked against the resulting time stamp. Meshes
// without a creation time or a graph set are left alone.
void XGraphicalResourceManager::RefreshLiveMesh(XBaseResourceDescriptor* pDescriptor) {
  using namespace XGrmLiveImpl;
  if (!IsLiveLoad() || !pDescriptor || !pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return;
  auto* pMesh = static_cast<XMeshDescriptor*>(pDescriptor);
  IXGraphSet* pSet = pMesh->GetGraphSet();
  if (pMesh->GetCreationTime() == 0 || !pSet) return;
  // The source the graph came from: the name its root node is held under.
  XString strSource;
  // The loop ends at the first mesh root node with a name that is not empty. If there is none, the
  // source stays empty and the reload is skipped, but the images are still checked.
  for (uint32_t i = 0; i < pSet->GetGraphCount() && strSource.IsEmpty(); ++i) {
    GUID type{};
    XString strName;
    IXUnknown* pObject = nullptr;
    if (SUCCEEDED(pSet->GetGraph(i, &type, &pObject, &strName)) && QebIsEqualGUID(type, GUID_MeshRootNode))
      strSource = strName;
    if (pObject) pObject->Release();
  }
  uint64_t uStamp = pMesh->GetCreationTime();
  // A source name that would leave the art folder is not looked for.
  const std::string strRelative = ForwardSlashes(strSource.c_str());
  std::string strNormalised;
  if (!strRelative.empty() && strRelative[0] != '/' && sys::NormaliseRelativePath(strRelative.c_str(), strNormalised) &&
      std::strchr(strRelative.c_str(), ':') == nullptr) {
    const std::string strPath = "art:/" + strRelative;
    XFile file;
    XFileInfo info;
    // The two halves form one 64-bit time that compares as a whole: high 1 and low 2 give
    // 4294967298. A file without information counts as time 0, which cannot be newer than the
    // mesh, so it is not loaded.
    const uint64_t uFile = SUCCEEDED(file.GetFileInfo(strPath.c_str(), &info))
                               ? (uint64_t{info.uLastWriteHigh} << 32) | info.uLastWriteLow
                               : 0u;
    IXUnknown* pRoot = nullptr;
    if (uFile > uStamp && SUCCEEDED(QebLoadObject(strPath.c_str(), &pRoot, GetDefaultProgressCallback()))) {
      QebPtr<IXGraphSet> pNew;
      pNew.Attach(GraphSetOfRoot(pRoot));
      if (pNew) {
        // The exporter's records are no part of the mesh.
        for (uint32_t i = pNew->GetGraphCount(); i-- > 0;) {
          IXUnknown* pObject = nullptr;
          if (FAILED(pNew->GetGraph(i, nullptr, &pObject, nullptr)) || !pObject) continue;
          IXSerializable* pSerial = nullptr;
          const bool bInfo = SUCCEEDED(pObject->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSerial))) &&
                             pSerial && pSerial->GetClass()->IsKindOf(&XQebInfoNode::c_class);
          if (pSerial) pSerial->Release();
          pObject->Release();
          if (bInfo) pNew->RemoveGraph(i);
        }
        // A file without a mesh root node does not replace the graph: the mesh keeps its old one
        // and its old time stamp.
        if (pNew->GetGraphCountOfType(&GUID_MeshRootNode) > 0) {
          pMesh->SetGraphSet(pNew);
          pMesh->CopyFrom(pMesh);  // the root node and animation data of the new graph
          // From here on the mesh is as new as its source file, so the image action below gets
          // that time instead of the old creation time.
          uStamp = uFile;
        }
      }
    }
    // Released outside the test above, so the object is freed whether or not it held a usable
    // graph set.
    if (pRoot) pRoot->Release();
  }
  // The root node is fetched only now, so the images are replaced in the new graph if one was just
  // set, otherwise in the old one.
  if (XNode* pGraph = pMesh->GetGraphRootNode()) {
    IXUnknown* pUnknown = XReplaceImageFromSourceAction::c_class.CreateInstance();
    if (!pUnknown) return;
    pUnknown->AddRef();
    auto* pAction = static_cast<XReplaceImageFromSourceAction*>(static_cast<IXAction*>(pUnknown));
    pAction->SetTimeStamp(uStamp);
    pAction->Apply(pGraph);
    pUnknown->Release();
  }
}
