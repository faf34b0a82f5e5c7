/*
 * Keeps the graphics resources of the running program by name and drives their instances.
 * Descriptors arrive through LoadBundleFromFile or LoadResource and enter one name map, from which
 * the CreateInstance calls serve; numbered sections use a separate fixed table probed by a hash of
 * the name. Update and UpdateSingleThreaded raise the updating bit, run the registered instances,
 * lower the bit and then carry out the removals put off meanwhile. Released instances wait in a
 * locked list until FlushPendingFrees hands them back to their pools. Pool sizes have to be set
 * before Initialise, and lookups, section calls and update passes come after it.
 */
#include "qeb/xrm/XGraphicalResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xutil/XReadDirectoryChanges.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageRegion.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XCullSortAction.h"

static const QebClassInfo s_XGraphicalResourceManagerInfo = {"XGraphicalResourceManager",
                                                             0,
                                                             sizeof(XGraphicalResourceManager),
                                                             &CLSID_XGraphicalResourceManager,
                                                             &g_XrmUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
QebSingletonClass XGraphicalResourceManager::c_class(&s_XGraphicalResourceManagerInfo,
                                                     &XGraphicalResourceManager::c_class,
                                                     &QebSingleton<XGraphicalResourceManager>::CreateSingleton,
                                                     kCategorySingleton, nullptr);

// Answers the existing singleton at once. Otherwise the object registry is asked for the class
// and, failing that, the class object creates it. Both results serve for their side effect alone:
// c_pTheInstance is read again at the end, so null comes back when neither step has set it.
XGraphicalResourceManager* QebGetGraphicalResourceManager() {
  if (XGraphicalResourceManager::c_pTheInstance) return XGraphicalResourceManager::c_pTheInstance;
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XGraphicalResourceManager);
  if (!pObject) pObject = XGraphicalResourceManager::c_class.CreateInstance();
  (void)pObject;
  return XGraphicalResourceManager::c_pTheInstance;
}

namespace XGraphicalResourceManagerImpl {
// The library's entry at the index (no bounds check).
XShaderProgLibraryReference* ShaderEntry(const XShaderProgLibraryFolder* pLibrary, uint32_t uIndex) {
  // The array stores interface pointers, so an item has to be turned back into its container
  // before it can be cast to the entry class. A null item stays null, which is why the callers
  // test the result.
  IXUnknown* p = static_cast<const QebInterfaceArray*>(pLibrary->m_ProgLibrary)->GetItems()[uIndex];
  return p ? static_cast<XShaderProgLibraryReference*>(XContainerFromUnknown(p)) : nullptr;
}
}  // namespace XGraphicalResourceManagerImpl

uint32_t XGraphicalResourceManager::GetShaderProgramCount() const {
  // No library counts as zero programs, so the loops over this count need no test of their own.
  return m_pShaderLibrary ? m_pShaderLibrary->m_ProgLibrary->GetElementCount() : 0u;
}

// No reference is added to the program that comes back; a caller that keeps it beyond the
// library's own hold must add one.
IXUnknown* XGraphicalResourceManager::GetShaderProgram(uint32_t uProgIndex) const {
  const uint32_t uNumShaderProgs = GetShaderProgramCount();
  if (!m_pShaderLibrary) return nullptr;
  QEB_ASSERT(uProgIndex < uNumShaderProgs);
  // Tested again after the assertion, so that a run which carries on past the report gets null
  // instead of an item beyond the array.
  if (uProgIndex >= uNumShaderProgs) return nullptr;
  XShaderProgLibraryReference* pEntry = XGraphicalResourceManagerImpl::ShaderEntry(m_pShaderLibrary, uProgIndex);
  return pEntry && pEntry->m_Prog ? static_cast<IXSerializable*>(pEntry->m_Prog) : nullptr;
}

// Takes the first entry of the name whose program carries the flag bits the mode asks for, passing
// over entries of the same name that lack them. When none is left, the name may still be one that
// DeriveSkinnedProgram can make.
IXUnknown* XGraphicalResourceManager::FindShaderProgram(const char* pszName, uint32_t uMode) const {
  if (!m_pShaderLibrary || !pszName) return nullptr;
  const uint32_t uNeeded = uMode == 1 ? 0x04u : uMode == 2 ? 0x02u : 0u;
  for (uint32_t i = 0; i < GetShaderProgramCount(); ++i) {
    XShaderProgLibraryReference* pEntry = XGraphicalResourceManagerImpl::ShaderEntry(m_pShaderLibrary, i);
    if (!pEntry || pEntry->m_Name.Compare(pszName) != 0 || !pEntry->m_Prog) continue;
    // The needed bits must all be set; others do not matter. Mode 1 needs 0x04, so flags of 0x06
    // pass and 0x02 does not. Modes other than 1 and 2 need nothing, and the first entry with a
    // program is taken.
    if ((pEntry->m_Prog->m_InfoFlags & uNeeded) != uNeeded) continue;
    return static_cast<IXSerializable*>(pEntry->m_Prog);
  }
  return DeriveSkinnedProgram(pszName);
}

// Although const, this adds to the library it points to: the derived program is stored under the
// asked name, so a later ask for that name without mode bits is answered from the library and
// makes no second clone.
IXUnknown* XGraphicalResourceManager::DeriveSkinnedProgram(const char* pszName) const {
  // "<stem>.Skinned.NN": a program for NN bones, made from the first entry of
  // the stem for another bone count.
  const size_t uLength = std::strlen(pszName);
  if (!std::strstr(pszName, ".Skinned.") || uLength < 2) return nullptr;
  const char cTens = pszName[uLength - 2];
  const char cUnits = pszName[uLength - 1];
  if (cTens < '0' || cTens > '9' || cUnits < '0' || cUnits > '9') return nullptr;
  // The prefix is the name without its two digits. For "Fur.Skinned.24" the length is 14 and the
  // prefix the first 12 characters, "Fur.Skinned.", so an entry "Fur.Skinned.30" can serve as the
  // model.
  const uint32_t uPrefix = static_cast<uint32_t>(uLength - 2);
  for (uint32_t i = 0; i < GetShaderProgramCount(); ++i) {
    XShaderProgLibraryReference* pEntry = XGraphicalResourceManagerImpl::ShaderEntry(m_pShaderLibrary, i);
    if (!pEntry || pEntry->m_Name.GetLength() < uPrefix || std::memcmp(pEntry->m_Name.c_str(), pszName, uPrefix) != 0)
      continue;
    // The first entry with the prefix decides: when it has no program the search ends here and
    // later entries are not tried.
    if (!pEntry->m_Prog) return nullptr;
    XContainer* pProgClone = pEntry->m_Prog->Clone();
    if (!pProgClone) return nullptr;
    // This is the reference that the wrong-class path gives back, or that passes into the new
    // entry's m_Prog further down.
    pProgClone->AddRef();
    if (!pProgClone->GetClass()->IsKindOf(&XPsSkinnedVertProg::c_class)) {
      QebCast<XPsSkinnedVertProg>(pProgClone);  // reported: only a skinned vertex program has a bone count
      pProgClone->Release();
      return nullptr;
    }
    auto* pSkinned = static_cast<XPsSkinnedVertProg*>(pProgClone);
    // The two digits give the count, '2' and '4' making 2 * 10 + 4 = 24. With two digits tested
    // above, the value lies between 0 and 99 and fits the 16 bits.
    pSkinned->m_BoneCount = static_cast<uint16_t>((cTens - '0') * 10 + (cUnits - '0'));
    pSkinned->SetChanged();
    auto* pEntryClone = QebCast<XShaderProgLibraryReference>(pEntry->Clone());
    pEntryClone->AddRef();
    pEntryClone->m_Name = pszName;
    // The cloned entry starts with the program it was copied with. That hold is given up before
    // the pointer is overwritten, as m_Prog is a plain pointer that counts nothing by itself.
    if (pEntryClone->m_Prog) pEntryClone->m_Prog->Release();
    pEntryClone->m_Prog = pSkinned;  // takes the clone's reference
    // AppendInterface finds the array by its byte distance from the XContainer part of the object,
    // so the distance is measured from that base and not from the derived pointer.
    const uint32_t uOffset =
        static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&m_pShaderLibrary->m_ProgLibrary) -
                              reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(m_pShaderLibrary)));
    XMFImpl::AppendInterface(m_pShaderLibrary, uOffset, static_cast<IXSerializable*>(pEntryClone));
    pEntryClone->Release();
    return static_cast<IXSerializable*>(pSkinned);
  }
  return nullptr;
}

// Gives an empty text, not null, for a missing library, an index past the end or an empty entry,
// so the result can go straight to string functions. The text belongs to the entry and lasts no
// longer than the entry and its name.
const char* XGraphicalResourceManager::GetShaderProgramName(uint32_t uProgIndex) const {
  const uint32_t uNumShaderProgs = GetShaderProgramCount();
  if (!m_pShaderLibrary) return "";
  QEB_ASSERT(uProgIndex < uNumShaderProgs);
  if (uProgIndex >= uNumShaderProgs) return "";
  XShaderProgLibraryReference* pEntry = XGraphicalResourceManagerImpl::ShaderEntry(m_pShaderLibrary, uProgIndex);
  return pEntry ? pEntry->m_Name.c_str() : "";
}

// The previous hook is returned but its context is overwritten, so whoever wants to put the old
// hook back must know its context already. A set hook has a second effect: UnloadEmptySections
// does nothing until it is cleared.
XLoadingProgressHook XGraphicalResourceManager::SetProgressCallback(XLoadingProgressHook pfnCallback, void* pContext) {
  const XLoadingProgressHook pfnPrevious = m_pfnProgress;
  m_pfnProgress = pfnCallback;
  m_pProgressContext = pContext;
  return pfnPrevious;
}

namespace XGraphicalResourceManagerImpl {
// The loader's hook carries no arguments, so each of its calls becomes a report of 0 of 0 on the
// singleton; without a manager the call is ignored.
void DefaultProgress() {
  if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance) pGrm->ReportLoadStart();
}
}  // namespace XGraphicalResourceManagerImpl

XGraphicalResourceManager::DefaultProgressHook XGraphicalResourceManager::GetDefaultProgressCallback() {
  return &XGraphicalResourceManagerImpl::DefaultProgress;
}

namespace XGraphicalResourceManagerImpl {
// The library's first entry of the name (case-sensitive), or null.
XShaderProgLibraryReference* FindShaderEntry(const XShaderProgLibraryFolder* pLibrary, const char* pszName) {
  // A null library or array counts as empty, which lets SetShaderProgramSource search before any
  // library exists.
  const uint32_t uCount = pLibrary && pLibrary->m_ProgLibrary ? pLibrary->m_ProgLibrary->GetElementCount() : 0u;
  for (uint32_t i = 0; i < uCount; ++i) {
    XShaderProgLibraryReference* pEntry = ShaderEntry(pLibrary, i);
    if (pEntry && pEntry->m_Name.Compare(pszName) == 0) return pEntry;
  }
  return nullptr;
}

// Installs a new Cg source of the text in the program and marks it changed.
void InstallCgSource(XPsProg* pProg, const char* pszText) {
  auto* pSource = XSNewContainer<XPSShaderSource>();
  // Without a new source object the program keeps the text it had and is not marked as changed.
  if (!pSource) return;
  pSource->m_Program = pszText ? pszText : "";
  pSource->m_Language = kPsProgLanguage_Cg;
  pProg->SetShaderSource(kPsProgLanguage_Cg, pSource);
  pSource->Release();  // the program holds it
  pProg->SetChanged();
}
}  // namespace XGraphicalResourceManagerImpl

// A name the library knows already keeps its program object, so pointers to it stay good, and
// takes over the text of the given program's first source. A new name gets an entry that shares
// the given program itself.
HRESULT XGraphicalResourceManager::AddShaderProgram(const char* pszName, IXUnknown* pProgram) {
  using namespace XGraphicalResourceManagerImpl;
  if (!pszName || !pProgram) return E_INVALIDARG;
  // The pointer is taken for an IXSerializable without a query, so callers have to pass the
  // IXUnknown of that interface, as the lookups above return it.
  auto* pContainer = static_cast<IXSerializable*>(pProgram);
  if (!pContainer->GetClass()->IsKindOf(&XPsProg::c_class)) {
    QebCast<XPsProg>(XContainerFromUnknown(pProgram));  // reported
    return E_INVALIDARG;
  }
  auto* pProg = static_cast<XPsProg*>(XContainerFromUnknown(pProgram));
  // The library is made with the first program added when no file was loaded before. The reference
  // from its creation is the manager's, given back in ReleaseResources or the destructor.
  if (!m_pShaderLibrary) m_pShaderLibrary = XSNewContainer<XShaderProgLibraryFolder>();
  if (!m_pShaderLibrary) return E_OUTOFMEMORY;
  if (XShaderProgLibraryReference* pEntry = FindShaderEntry(m_pShaderLibrary, pszName)) {
    // A program of that name is in use: it takes the new text, and whatever
    // was built from the old one forgets its handles.
    const XPSShaderSource* pFirst =
        pProg->m_ShaderProgs && pProg->m_ShaderProgs->GetElementCount() > 0
            ? static_cast<const XPSShaderSource*>(XSListEntry(pProg->m_ShaderProgs, 0))
            : nullptr;
    const bool source = pFirst != nullptr;
    QEB_ASSERT(source);
    // Failing here leaves the existing program with its old text and its handles untouched.
    if (!source || !pEntry->m_Prog) return E_FAIL;
    InstallCgSource(pEntry->m_Prog, pFirst->m_Program.c_str());
    for (IXUnknown* p = XPsShaderInstance::c_class.GetFirstInstance(); p; p = XPsShaderInstance::c_class.GetNextInstance(p))
      static_cast<XPsShaderInstance*>(XContainerFromUnknown(p))->ResetUniformHandles();
    for (IXUnknown* p = XPsShape::c_class.GetFirstInstance(); p; p = XPsShape::c_class.GetNextInstance(p))
      static_cast<XPsShape*>(XContainerFromUnknown(p))->ResetHandles();
    return 0;
  }
  auto* pEntry = XSNewContainer<XShaderProgLibraryReference>();
  if (!pEntry) return E_OUTOFMEMORY;
  pEntry->m_Name = pszName;
  // The entry's pointer is uncounted as a type, so its reference is taken by hand. The caller
  // keeps its own reference as well.
  pProg->AddRef();
  pEntry->m_Prog = pProg;
  XMFImpl::AppendInterface(m_pShaderLibrary, QEB_FIELD_OFFSET(XShaderProgLibraryFolder, m_ProgLibrary),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pEntry)));
  pEntry->Release();  // the library holds it
  return 0;
}

// Changes the text of a program in place and makes no entry for an unknown name. A null source is
// installed as an empty text, as InstallCgSource maps it.
HRESULT XGraphicalResourceManager::SetShaderProgramSource(const char* pszName, const char* pszSource) {
  using namespace XGraphicalResourceManagerImpl;
  XShaderProgLibraryReference* pEntry = pszName ? FindShaderEntry(m_pShaderLibrary, pszName) : nullptr;
  if (!pEntry || !pEntry->m_Prog) return E_FAIL;
  InstallCgSource(pEntry->m_Prog, pszSource);
  pEntry->SetChanged();
  return 0;
}

void XGraphicalResourceManager::ReportProgress(uint32_t uDone, uint32_t uTotal) {
  if (m_pfnProgress) m_pfnProgress(m_pProgressContext, uDone, uTotal);
}

// A start is told as 0 of 0, since the number of items is not known yet. A hook must therefore
// cope with a total of zero, for instance when it works out a percentage.
HRESULT XGraphicalResourceManager::ReportLoadStart() {
  if (m_pfnProgress) m_pfnProgress(m_pProgressContext, 0, 0);
  return 0;
}

// -- Bundle string tables, callbacks and bundle records -----------------------------

uint32_t XGraphicalResourceManager::HashRecordName(const char* pszName) {
  // Multiplies by 33 and mixes each byte in by exclusive or. "a" gives 5381 * 33 = 177573, and
  // with 97 mixed in 177604. A null name and an empty one both give 5381, and upper and lower case
  // hash differently.
  uint32_t uHash = 5381u;
  if (!pszName) return uHash;
  // The cast keeps bytes above 127 positive, so the hash does not depend on whether char is
  // signed.
  for (const char* p = pszName; *p; ++p) uHash = (uHash * 33u) ^ static_cast<uint8_t>(*p);
  return uHash;
}

HRESULT XGraphicalResourceManager::LoadObjectGraph(const char* pszPath, const void* pBuffer, uint32_t uLength,
                                                   IXUnknown** ppRoot) {
  *ppRoot = nullptr;
  // A buffer takes precedence, and the path is then not looked at, so callers may pass an empty
  // one for data in memory.
  if (pBuffer) return QebLoadObjectFromMemory(pBuffer, uLength, ppRoot);
  if (!pszPath || !*pszPath) return E_INVALIDARG;
  return QebLoadObject(pszPath, ppRoot, GetDefaultProgressCallback());
}

namespace XGraphicalResourceManagerImpl {
// The root's graph set (one reference), or null.
IXGraphSet* GraphSetOf(IXUnknown* pRoot) {
  IXGraphSet* pSet = nullptr;
  // The query adds the reference the caller receives, which is why callers attach the result to a
  // QebPtr rather than assign it.
  if (!pRoot || FAILED(pRoot->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet)))) return nullptr;
  return pSet;
}

// The object as a graphical resource descriptor (one reference), or null.
XBaseResourceDescriptor* DescriptorOf(IXUnknown* pObject) {
  IXBaseResourceDescriptor* p = nullptr;
  if (!pObject || FAILED(pObject->QueryInterface(IID_IXBaseResourceDescriptor, reinterpret_cast<void**>(&p))) || !p)
    return nullptr;
  return static_cast<XBaseResourceDescriptor*>(p);
}

// Item i of a bundle's graph set as a descriptor (one reference). Anything
// but a graphical resource descriptor is reported and left out: taking it for
// one would call into an object of another class.
XBaseResourceDescriptor* GraphSetDescriptor(IXGraphSet* pSet, uint32_t i) {
  // Callers must expect null for single items and go on with the rest of the set; one foreign item
  // does not stop a bundle.
  GUID gObjectType{};
  IXUnknown* pObject = nullptr;
  if (FAILED(pSet->GetGraph(i, &gObjectType, &pObject, nullptr))) return nullptr;
  if (!QebIsEqualGUID(gObjectType, GUID_GraphicalResource)) {
    QEB_ASSERT(QebIsEqualGUID(gObjectType, GUID_GraphicalResource));
    if (pObject) pObject->Release();
    return nullptr;
  }
  XBaseResourceDescriptor* pDescriptor = DescriptorOf(pObject);
  // Gives back the reference from GetGraph. The descriptor lives on by the one that DescriptorOf
  // took, so this has to follow that query.
  if (pObject) pObject->Release();
  if (!pDescriptor) QEB_ASSERT(0 && "bundle item is not a graphical resource descriptor");
  return pDescriptor;
}

// The strings are copied out in table order, because callbacks and custom data are later asked for
// by their position.
std::vector<XString> StringTableOf(const QebArray* pTable) {
  std::vector<XString> out;
  const uint32_t n = XBundleStringTables::Count(pTable);
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) out.push_back(XBundleStringTables::Entry(pTable, i));
  return out;
}
}  // namespace XGraphicalResourceManagerImpl

// Reads an object graph, picks the string tables item out of its graph set and hands copies of its
// four tables to SetBundleStrings. Each failing path returns before anything in the manager has
// changed, so earlier tables stay in force.
HRESULT XGraphicalResourceManager::LoadBundleStrings(const char* pszPath, const void* pBuffer, uint32_t uLength) {
  using namespace XGraphicalResourceManagerImpl;
  IXUnknown* pRoot = nullptr;
  HRESULT hr = LoadObjectGraph(pszPath, pBuffer, uLength, &pRoot);
  if (FAILED(hr)) {
    if (pRoot) pRoot->Release();
    return hr;
  }
  QebPtr<IXGraphSet> pSet;
  // The set gets its own reference before the root's is released in the next step; in the other
  // order the graph could be gone before it is read.
  pSet.Attach(GraphSetOf(pRoot));
  if (pRoot) pRoot->Release();
  IXUnknown* pItem = nullptr;
  if (!pSet || FAILED(pSet->GetGraphOfType(&GUID_BundleStringTables, 0, &pItem)) || !pItem) {
    QEB_ASSERT(0 && "bundle string tables not found");
    return E_FAIL;
  }
  auto* pSerial = static_cast<IXSerializable*>(nullptr);
  if (FAILED(pItem->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSerial))) || !pSerial ||
      !pSerial->GetClass()->IsKindOf(&XBundleStringTables::c_class)) {
    if (pSerial) pSerial->Release();
    pItem->Release();
    QEB_ASSERT(0 && "bundle string tables item of another class");
    return E_FAIL;
  }
  pItem->Release();
  auto* pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pSerial));  // takes pSerial's reference
  // The old tables go once the new ones have passed the class test, so there is no moment with a
  // failed load and no tables.
  if (m_pBundleStrings) m_pBundleStrings->Release();
  m_pBundleStrings = pTables;
  XBundleStringTableData data;
  data.bundleNames = StringTableOf(pTables->m_BundleNames);
  data.sceneNames = StringTableOf(pTables->m_SceneNames);
  data.callbackFunctions = StringTableOf(pTables->m_CallbackFunctions);
  data.customData = StringTableOf(pTables->m_CustomData);
  SetBundleStrings(data);
  return hr;
}

// Replaces the earlier tables completely. Functions registered before are forgotten and have to be
// registered again, and text pointers handed out by GetCustomData no longer hold.
HRESULT XGraphicalResourceManager::SetBundleStrings(const XBundleStringTableData& rTables) {
  m_Callbacks.clear();
  m_SceneNames.clear();
  m_CustomData = rTables.customData;
  m_Callbacks.reserve(rTables.callbackFunctions.size());
  for (const XString& strName : rTables.callbackFunctions)
    m_Callbacks.push_back(CallbackEntry{strName, HashRecordName(strName.c_str()), nullptr});
  m_SceneNames.reserve(rTables.sceneNames.size());
  for (const XString& strName : rTables.sceneNames)
    m_SceneNames.push_back(CallbackEntry{strName, HashRecordName(strName.c_str()), nullptr});
  // Set even when the tables are empty. RegisterCallback, GetCallback and GetCustomData refuse to
  // work until this has happened once.
  m_bHasStringTables = true;
  return 0;
}

// The index is the position in the string table, the same number GetCallback takes; -1 stands for
// a null name or no match.
int32_t XGraphicalResourceManager::FindCallbackIndex(const char* pszName) const {
  if (!pszName) return -1;
  const uint32_t uHash = HashRecordName(pszName);
  for (size_t i = 0; i < m_Callbacks.size(); ++i)
    if (m_Callbacks[i].uHash == uHash) return static_cast<int32_t>(i);
  return -1;
}

// A function can be registered after the string tables are in, for a name they list, and once per
// name: a second function for a filled entry is refused and the first one stays.
HRESULT XGraphicalResourceManager::RegisterCallback(const char* pszName, XResourceCallback pfnCallback) {
  if (!m_bHasStringTables) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  const int32_t iIndex = FindCallbackIndex(pszName);
  if (iIndex < 0 || !pfnCallback) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  CallbackEntry& rEntry = m_Callbacks[static_cast<size_t>(iIndex)];
  if (rEntry.pfnCallback) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  rEntry.pfnCallback = pfnCallback;
  return 0;
}

// A listed name that has no function yet is a success with a null function, so the caller has to
// test the pointer as well as the result.
HRESULT XGraphicalResourceManager::GetCallback(uint32_t uIndex, XResourceCallback* ppfnOut) const {
  if (ppfnOut) *ppfnOut = nullptr;
  if (!m_bHasStringTables || uIndex >= m_Callbacks.size()) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  if (ppfnOut) *ppfnOut = m_Callbacks[uIndex].pfnCallback;
  return 0;
}

HRESULT XGraphicalResourceManager::GetCustomData(uint32_t uIndex, uintptr_t* pOut) const {
  if (pOut) *pOut = 0;
  if (!m_bHasStringTables || uIndex >= m_CustomData.size()) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  const char* pszText = m_CustomData[uIndex].c_str();
  // Reads the leading decimal digits: "12" gives 12 and "red" gives 0.
  const long lValue = std::strtol(pszText, nullptr, 10);
  // A number other than 0 is returned as the value itself, anything else as the address of the
  // text, so "0" comes back as text too. The caller has to know which form to expect; the address
  // holds until the tables are replaced.
  if (pOut) *pOut = lValue != 0 ? static_cast<uintptr_t>(lValue) : reinterpret_cast<uintptr_t>(pszText);
  return 0;
}

// Records are found by the hash first; the name must then match as well, so
// that two names of one hash stay two records.
const XGraphicalResourceManager::BundleRecord* XGraphicalResourceManager::FindBundle(const char* pszName) const {
  // The result points into the record list, so it is good until the next bundle is loaded or
  // unloaded.
  if (!pszName) return nullptr;
  const uint32_t uHash = HashRecordName(pszName);
  for (const BundleRecord& rRecord : m_BundleRecords)
    if (rRecord.uHash == uHash && std::strcmp(rRecord.strName.c_str(), pszName) == 0) return &rRecord;
  return nullptr;
}

const XGraphicalResourceManager::ResourceRecord* XGraphicalResourceManager::FindResource(const char* pszName) const {
  if (!pszName) return nullptr;
  const uint32_t uHash = HashRecordName(pszName);
  for (const ResourceRecord& rRecord : m_ResourceRecords)
    if (rRecord.uHash == uHash && std::strcmp(rRecord.strName.c_str(), pszName) == 0) return &rRecord;
  return nullptr;
}

// The path doubles as the record name, so UnloadBundleByName has to be given the same text.
HRESULT XGraphicalResourceManager::LoadBundleFile(const char* pszName, const void* pBuffer, uint32_t uLength) {
  return LoadBundleFromFile(pszName, pszName, pBuffer, uLength);
}

HRESULT XGraphicalResourceManager::LoadBundleFromFile(const char* pszPath, const char* pszRecordName,
                                                      const void* pBuffer, uint32_t uLength) {
  using namespace XGraphicalResourceManagerImpl;
  // An empty path is accepted together with a buffer. The record name is needed in both cases, as
  // the bundle is found by it afterwards.
  if (!pszPath || !pszRecordName || (!*pszPath && !pBuffer)) return E_INVALIDARG;
  if (FindBundleRecord(pszRecordName)) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  // Newest first: the record goes in at the front before the file is read, and walks over the
  // bundles therefore meet the latest one first.
  m_BundleRecords.insert(m_BundleRecords.begin(), BundleRecord{pszRecordName, HashRecordName(pszRecordName), {}});
  ReportLoadStart();
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = LoadObjectGraph(pszPath, pBuffer, uLength, &pRoot);
  ReportLoadStart();
  if (FAILED(hr)) {
    if (pRoot) pRoot->Release();
    QebDebugPrintf(0, "ERROR! Failed to load bundle %s\n", pszPath);
    QEB_ASSERT(0);
    return E_FAIL;
  }
  QebPtr<IXGraphSet> pSet;
  pSet.Attach(GraphSetOf(pRoot));
  if (pRoot) pRoot->Release();
  if (!pSet) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  // The record is the newest; it stays at the front while the items load.
  std::vector<QebPtr<XBaseResourceDescriptor>> loaded;
  const uint32_t uCount = pSet->GetGraphCount();
  loaded.reserve(uCount);
  // From here on the total is known. For three items the hook sees 0 of 3, then 0, 1 and 2 of 3
  // from the loop, and 3 of 3 once the bundle is complete.
  ReportProgress(0, uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    if (XBaseResourceDescriptor* pDescriptor = GraphSetDescriptor(pSet, i)) {
      pDescriptor->Load();
      RefreshLiveMesh(pDescriptor);
      QebPtr<XBaseResourceDescriptor> pHeld;
      // Attach takes over the reference that came from GraphSetDescriptor without adding one; the
      // copy pushed into the list holds its own.
      pHeld.Attach(pDescriptor);
      RegisterDescriptor(pDescriptor);  // a name taken already keeps its first descriptor
      // A descriptor whose name was taken is still kept in the bundle's list. Of five items with
      // one such duplicate, GetBundleResourceCount answers 5, while a lookup of that name gives
      // the descriptor registered first.
      loaded.push_back(pHeld);
    }
    ReportProgress(i, uCount);
  }
  // A second walk, so that PostLoad of the first item already runs with the data of all the others
  // loaded and their names offered to the map, whatever their order in the bundle.
  for (const auto& pDescriptor : loaded) pDescriptor->PostLoad();
  // Relies on the record still being at the front. The progress hook and the descriptors' own Load
  // and PostLoad must not load another bundle meanwhile, as that would put a different record
  // there.
  m_BundleRecords.front().descriptors = std::move(loaded);
  ReportProgress(uCount, uCount);
  return 0;
}

// Despite the name the object is not deleted: it leaves the name map and gives up its data, and it
// goes when its last reference does. Callers hold a reference across the call, since unregistering
// drops the manager's.
void XGraphicalResourceManager::DestroyDescriptor(XBaseResourceDescriptor* pDescriptor) {
  if (!pDescriptor) return;
  // Only where the name maps to this very descriptor: a duplicate of another
  // bundle leaves the first one registered.
  UnregisterDescriptor(pDescriptor);
  pDescriptor->ReleaseData();
}

HRESULT XGraphicalResourceManager::UnloadBundleByName(const char* pszRecordName) {
  const BundleRecord* pRecord = FindBundle(pszRecordName);
  if (!pRecord) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  // Turns the pointer from FindBundle back into a position, which is valid while the list has not
  // changed since the search.
  const auto it = m_BundleRecords.begin() + (pRecord - m_BundleRecords.data());
  // The descriptors are moved out and the record erased before any data is released, so the bundle
  // is no longer found while its descriptors are being taken down, and no walk over the list is
  // under way then.
  std::vector<QebPtr<XBaseResourceDescriptor>> descriptors = std::move(it->descriptors);
  // ReleaseResources passes the record's own text as the name, so pszRecordName must not be read
  // any more after this.
  m_BundleRecords.erase(it);
  for (const auto& pDescriptor : descriptors) DestroyDescriptor(pDescriptor);
  return 0;
}

uint32_t XGraphicalResourceManager::GetBundleResourceCount(const char* pszBundleName) const {
  const BundleRecord* pRecord = FindBundle(pszBundleName);
  if (!pRecord) {
    QEB_ASSERT(0 && "bundle not loaded");
    return 0;
  }
  return static_cast<uint32_t>(pRecord->descriptors.size());
}

// For an unknown bundle or an index past its end rOut keeps what it held, so a caller that needs
// to tell the difference clears it first.
void XGraphicalResourceManager::GetBundleResourceName(XString& rOut, const char* pszBundleName,
                                                      uint32_t uIndex) const {
  const BundleRecord* pRecord = FindBundle(pszBundleName);
  if (!pRecord) {
    QEB_ASSERT(0 && "bundle not loaded");
    return;
  }
  if (uIndex >= pRecord->descriptors.size()) {
    QEB_ASSERT(0 && "requested a resource that doesn't exist");
    return;
  }
  rOut = pRecord->descriptors[uIndex]->GetId();
}

// Counts over all loaded bundles, duplicates of a name included; resources from LoadResource are
// not part of it. The result bounds the n of GetBundleResourceOfType, which walks in the same
// order.
uint32_t XGraphicalResourceManager::GetNumBundleResourcesOfType(int32_t iKind) const {
  uint32_t n = 0;
  for (const BundleRecord& rRecord : m_BundleRecords)
    for (const auto& pDescriptor : rRecord.descriptors)
      if (pDescriptor->GetType() == iKind) ++n;
  return n;
}

bool XGraphicalResourceManager::GetBundleResourceOfType(int32_t iKind, uint32_t n,
                                                        XBaseResourceDescriptor** ppOut) const {
  uint32_t uSeen = 0;
  for (const BundleRecord& rRecord : m_BundleRecords)
    for (const auto& pDescriptor : rRecord.descriptors) {
      if (pDescriptor->GetType() != iKind) continue;
      // The counter moves on at each match, so n starts at 0: for n = 2 the first two matches
      // compare as 0 and 1 and are passed over, and the third is taken.
      if (uSeen++ != n) continue;
      // The pointer is lent from the bundle's record without a reference, and stays good while the
      // bundle is loaded unless the caller adds one.
      if (ppOut) *ppOut = pDescriptor.Get();
      return true;
    }
  return false;
}

// Loads a descriptor file of its own, outside any bundle, and counts its uses. A name loaded three
// times is read from file once and needs three calls of UnloadResource to go.
HRESULT XGraphicalResourceManager::LoadResource(const char* pszFolder, const char* pszName) {
  using namespace XGraphicalResourceManagerImpl;
  if (!pszName) return E_INVALIDARG;
  if (const ResourceRecord* pFound = FindResource(pszName)) {
    // FindResource gives a const record, so its position is worked out and the count raised
    // through the list itself.
    ++m_ResourceRecords[static_cast<size_t>(pFound - m_ResourceRecords.data())].uUseCount;
    return 0;
  }
  m_ResourceRecords.insert(m_ResourceRecords.begin(), ResourceRecord{pszName, HashRecordName(pszName), {}, 1});
  // The parts are joined without a separator: the folder "Data/" and the name "Crate" give
  // "Data/Crate.xDesc", so the folder has to bring its own slash.
  const std::string strPath = std::string(pszFolder ? pszFolder : "") + pszName + ".xDesc";
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = LoadObjectGraph(strPath.c_str(), nullptr, 0, &pRoot);
  XBaseResourceDescriptor* pDescriptor = SUCCEEDED(hr) ? DescriptorOf(pRoot) : nullptr;
  if (pRoot) pRoot->Release();
  if (!pDescriptor) {
    QebDebugPrintf(0, "ERROR! Failed to load resource %s\n", pszName);
    QEB_ASSERT(0);
    return E_FAIL;
  }
  pDescriptor->Load();
  // The record takes over the reference from DescriptorOf. As with bundles, the new record must
  // still be at the front, so Load must not lead to another LoadResource of a new name.
  m_ResourceRecords.front().pDescriptor.Attach(pDescriptor);
  RegisterDescriptor(pDescriptor);
  pDescriptor->PostLoad();
  RefreshLiveMesh(pDescriptor);
  return 0;
}

HRESULT XGraphicalResourceManager::UnloadResource(const char* pszName) {
  const ResourceRecord* pFound = FindResource(pszName);
  // Unloading a name that has no record counts as done.
  if (!pFound) return 0;
  const auto it = m_ResourceRecords.begin() + (pFound - m_ResourceRecords.data());
  if (it->uUseCount > 1) {
    --it->uUseCount;
    return 0;
  }
  // The copy holds the descriptor while its record is erased, so that DestroyDescriptor still
  // works on a living object.
  QebPtr<XBaseResourceDescriptor> pDescriptor = it->pDescriptor;
  m_ResourceRecords.erase(it);
  DestroyDescriptor(pDescriptor);
  return 0;
}

uint32_t XGraphicalResourceManager::GetResourceUseCount(const char* pszName) const {
  const ResourceRecord* pFound = FindResource(pszName);
  return pFound ? pFound->uUseCount : 0u;
}

// Ends the folder with a slash unless it already has one of either kind, so that names can be
// appended directly: "data" becomes "data/".
HRESULT XGraphicalResourceManager::SetBundleFolder(const char* pszPath) {
  if (!pszPath) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  std::string s(pszPath);
  if (s.empty() || (s.back() != '/' && s.back() != '\\')) s += '/';
  m_strBundleFolder = s.c_str();
  return 0;
}

// A null argument brings back the value the constructor starts with. m_strBundlePattern is what
// LoadSection later turns into a file name, so a given pattern has to take one integer.
HRESULT XGraphicalResourceManager::SetBundleLocation(const char* pszFolder, const char* pszPattern, bool bFlag) {
  m_strBundleLocation = pszFolder ? pszFolder : "Bundles/";
  m_strBundlePattern = pszPattern ? pszPattern : "Bundl%03d.qeb";
  m_bBundlePatternGiven = pszPattern != nullptr && !bFlag;
  m_bBundleLocationFlag = bFlag;
  return 0;
}

// The first library loaded becomes the manager's own. A later one is merged into it by name, and
// entries that are there already win over those of the file.
HRESULT XGraphicalResourceManager::LoadShaderLibrary(const char* pszPath) {
  if (!pszPath || !*pszPath) return E_INVALIDARG;
  IXUnknown* pRoot = nullptr;
  HRESULT hRes = QebLoadObject(pszPath, &pRoot, nullptr);
  QEB_ASSERT(hRes >= 0 && "XSUCCEEDED(hRes)");
  if (FAILED(hRes)) return hRes;
  auto* pRootObject = static_cast<IXSerializable*>(pRoot);
  if (!pRootObject || !pRootObject->GetClass()->IsKindOf(&XShaderProgLibraryFolder::c_class)) {
    // A graph set that holds the library cannot be taken apart in this build.
    if (pRoot) pRoot->Release();
    QebDebugPrintf(0, "XGraphicalResourceManager: shader program library '%s' read, but its root is not a library\n",
                   pszPath);
    return E_NOTIMPL;
  }
  auto* pLoaded = static_cast<XShaderProgLibraryFolder*>(XContainerFromUnknown(pRoot));
  if (!m_pShaderLibrary) {
    m_pShaderLibrary = pLoaded;  // takes the loader's reference
    return hRes;
  }
  // Entries the library has already keep theirs.
  const uint32_t uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&m_pShaderLibrary->m_ProgLibrary) -
                                                 reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(m_pShaderLibrary)));
  for (uint32_t i = 0; i < pLoaded->m_ProgLibrary->GetElementCount(); ++i) {
    XShaderProgLibraryReference* pEntry = XGraphicalResourceManagerImpl::ShaderEntry(pLoaded, i);
    if (!pEntry) continue;
    bool bKnown = false;
    // The count is read afresh for each entry and so includes those added by this very merge: when
    // the file holds a name twice, its first entry is taken and the second left out.
    for (uint32_t j = 0; j < GetShaderProgramCount() && !bKnown; ++j) {
      XShaderProgLibraryReference* pOld = XGraphicalResourceManagerImpl::ShaderEntry(m_pShaderLibrary, j);
      bKnown = pOld && pOld->m_Name.Compare(pEntry->m_Name.c_str()) == 0;
    }
    // The entry is shared between both libraries until pLoaded is released below, after which the
    // manager's library holds it.
    if (!bKnown) XMFImpl::AppendInterface(m_pShaderLibrary, uOffset, static_cast<IXSerializable*>(pEntry));
  }
  pLoaded->Release();
  return hRes;
}

HRESULT XGraphicalResourceManager::ReleaseResources() {
  while (!m_BundleRecords.empty()) UnloadBundleByName(m_BundleRecords.front().strName.c_str());
  while (!m_ResourceRecords.empty()) {
    // With the count set to 1 a single UnloadResource removes the record, however often it was
    // loaded.
    m_ResourceRecords.front().uUseCount = 1;
    UnloadResource(m_ResourceRecords.front().strName.c_str());
  }
  if (m_pBundleStrings) {
    m_pBundleStrings->Release();
    // Cleared because the destructor releases the pointer again whenever it is set, and
    // ReleaseResources may be called more than once.
    m_pBundleStrings = nullptr;
  }
  if (m_pShaderLibrary) {
    m_pShaderLibrary->Release();
    m_pShaderLibrary = nullptr;
  }
  return 0;
}

// -- The update pass's tasks and pool ---------------------------------------------------

namespace XGraphicalResourceManagerImpl {
// One run of the pass's instances, updated in order on an "AnimTP" worker.
// Handing the workers a share each, rather than one task per instance,
// keeps the cost of queuing, checking and taking tasks independent of the
// number of instances.
class XGRM_UpdateInstanceTask final : public XTTask {
 public:
  void Run() override {
    for (uint32_t i = 0; i < m_uCount; ++i)
      if (m_ppInstances[i]) m_ppInstances[i]->Update(m_fStep);
  }
  XGraphicalResourceManager* m_pManager = nullptr;
  // Borrowed: points into passInstances of the pool, which must not change its size from the first
  // AddTask until Wait has returned.
  XResourceInstance* const* m_ppInstances = nullptr;
  uint32_t m_uCount = 0;
  float m_fStep = 0.0f;
};

// Indexed by the kind number, so the order must follow the kRDT constants. The constructor reads
// the sizes under these keys, and SetMaxInstances names them in its message.
const char* const kPoolKeys[kRDT_Count] = {"GRM.MaxBitmaps", "GRM.MaxMeshes",    "GRM.MaxCustom",
                                           "GRM.MaxSpriteSets", "GRM.MaxText", "GRM.MaxNulls"};
// The texts Shutdown reports for a kind with instances still out, in the same order as the kinds.
const char* const kAllocatedChecks[kRDT_Count] = {
    "XBitmapDescriptor::GetNumAllocatedInstances() == 0",    "XMeshDescriptor::GetNumAllocatedInstances() == 0",
    "XCustomDescriptor::GetNumAllocatedInstances() == 0",    "XSpriteSetDescriptor::GetNumAllocatedInstances() == 0",
    "XTextDescriptor::GetNumAllocatedInstances() == 0",      "XNullDescriptor::GetNumAllocatedInstances() == 0"};
}  // namespace XGraphicalResourceManagerImpl

// What the threaded pass needs from one call to the next: the workers, a fixed set of task objects
// that are used again, and the instance list the tasks point into.
class XGrmUpdatePool {
 public:
  XTThreadPoolLocal pool;
  XGraphicalResourceManagerImpl::XGRM_UpdateInstanceTask tasks[XGraphicalResourceManager::kMaxUpdateTasks];
  // Tasks handed out so far in the running pass; back at 0 between passes.
  uint32_t uUsed = 0;
  // The pass's instances, copied before the workers start so that a
  // registration during the pass (reported, still appended) never moves a
  // list under them. Keeps its capacity from pass to pass.
  std::vector<XResourceInstance*> passInstances;
};

// -- Construction, start-up and shut-down ---------------------------------------------------

XGraphicalResourceManager::XGraphicalResourceManager() : m_pUpdatePool(std::make_unique<XGrmUpdatePool>()) {
  m_strBundleLocation = "Bundles/";
  m_strBundlePattern = "Bundl%03d.qeb";
  // The section counts are static and would otherwise carry over from an earlier manager.
  for (uint32_t& u : c_uSectionInstanceCount) u = 0;
  for (int32_t iKind = 0; iKind < kRDT_Count; ++iKind) {
    int iValue = 0;
    // A configured size applies to any kind, a negative one being taken as 0. Without an entry the
    // custom kind gets 20 and the other pools keep the size they have.
    if (QebConfigGetInt(XGraphicalResourceManagerImpl::kPoolKeys[iKind], &iValue) >= 0) {
      SetMaxInstances(iKind, iValue < 0 ? 0u : static_cast<uint32_t>(iValue));
    } else if (iKind == kRDT_Custom) {
      SetMaxInstances(iKind, 20);
    }
  }
  m_UpdateLock.Initialise();
  // Has to come before the flush at the end, which takes this lock.
  m_PendingFreeLock.Initialise();
  m_pLightRoot = XSNewContainer<XInteriorNode>();
  FlushPendingFrees();
}

XGraphicalResourceManager::~XGraphicalResourceManager() {
  ReleaseProject();
  // Comes before Shutdown, which reports each pool that still counts an instance as allocated:
  // what waits in the list has to be back in its pool by then.
  FlushPendingFrees();
  Shutdown();
  m_BundleRecords.clear();
  m_ResourceRecords.clear();
  m_Registered.clear();
  if (m_pShaderLibrary) m_pShaderLibrary->Release();
  if (m_pBundleStrings) m_pBundleStrings->Release();
  if (m_pLightRoot) m_pLightRoot->Release();
  if (m_pFog) m_pFog->Release();
  SetSceneScript(nullptr);
}

// -- Directional lights ----------------------------------------------------------------

namespace XGraphicalResourceManagerImpl {
// The light root's child of that name (searched as the scene search does),
// or null.
XNode* FindLightNode(XInteriorNode* pRoot, const char* pszName) {
  // The search starts at the root and may answer with the root itself when it bears the name, so
  // that result is ruled out along with anything that is no node.
  XContainer* pResult = XSearchAction::FindNamed(pRoot, pszName);
  return pResult && pResult != pRoot && pResult->GetClass()->IsKindOf(&XNode::c_class) ? static_cast<XNode*>(pResult)
                                                                                       : nullptr;
}
}  // namespace XGraphicalResourceManagerImpl

// Hangs a light below the light root, making a new one when none is passed in. A light passed in
// takes the given name, a null name becoming empty. The number in the middle is not used.
XDirectionalLight* XGraphicalResourceManager::AddDirectionalLight(const char* pszName, uint32_t,
                                                                  XDirectionalLight* pLight) {
  if (!m_pLightRoot) return nullptr;
  XDirectionalLight* pNew = nullptr;
  if (!pLight) {
    pNew = XSNewContainer<XDirectionalLight>();
    pLight = pNew;
    if (!pLight) return nullptr;
  }
  pLight->m_Name = pszName ? pszName : "";
  XMFImpl::AppendInterface(m_pLightRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pLight)));
  m_pLightRoot->SetChanged();
  // The creation reference is given up once the root holds the light, so the returned pointer
  // carries none for the caller. A light the caller brought keeps the caller's reference.
  if (pNew) pNew->Release();  // the light root holds it
  return pLight;
}

// The search goes through the whole graph, but the node is taken out only when it hangs directly
// below the light root. Its class is not narrowed to lights.
HRESULT XGraphicalResourceManager::RemoveLight(const char* pszName) {
  XNode* pFound = XGraphicalResourceManagerImpl::FindLightNode(m_pLightRoot, pszName);
  if (!pFound) return E_FAIL;
  QebArray* pChildren = m_pLightRoot->m_Children;
  const uint32_t uCount = pChildren ? pChildren->GetElementCount() : 0u;
  for (uint32_t i = 0; i < uCount; ++i) {
    if (XSListEntry(pChildren, i) != pFound) continue;
    XMFImpl::RemoveInterfaces(m_pLightRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
    m_pLightRoot->SetChanged();
    return 0;
  }
  return E_FAIL;  // found deeper than the root's own children
}

// A node of the name that is not a directional light gives null, the same answer as no node at
// all.
XDirectionalLight* XGraphicalResourceManager::FindDirectionalLight(const char* pszName) const {
  XNode* pFound = XGraphicalResourceManagerImpl::FindLightNode(m_pLightRoot, pszName);
  return pFound && pFound->GetClass()->IsKindOf(&XDirectionalLight::c_class) ? static_cast<XDirectionalLight*>(pFound)
                                                                             : nullptr;
}

// Repeating the call with the same action changes nothing, options included. With a different
// action the bins are set up on that one and the fog is made anew.
HRESULT XGraphicalResourceManager::Initialise(XCullSortAction* pCullSort, const uint8_t* pOptions) {
  QEB_ASSERT(pCullSort != 0);
  if (!pCullSort) return E_INVALIDARG;
  if (IsInitialised() && m_pCullSort == pCullSort) return 0;
  if (pOptions) {
    m_Options[0] = pOptions[0];
    m_Options[1] = pOptions[1];
  }
  SetStateBit(kInitialised, true);
  m_pCullSort = pCullSort;
  pCullSort->SetBinCount(kShapeBins);
  pCullSort->SetGeomClassBin(0, 0);
  pCullSort->SetGeomClassBin(1, 1);
  // The condition adds to i rather than subtracting from the count, so it cannot wrap below zero.
  // It leaves out the last bin, which gets a mode of its own next.
  for (uint32_t i = 0; i + 1 < kShapeBins; ++i) pCullSort->SetBinSortMode(i, 3);
  pCullSort->SetBinSortMode(kShapeBins - 1, 4);
  // The scene-wide fog starts switched on.
  XFog* pFog = XSNewContainer<XFog>();
  // A further Initialise with another action comes through here as well, so the fog made by the
  // earlier one is given up first.
  if (m_pFog) m_pFog->Release();
  m_pFog = pFog;
  if (m_pFog) m_pFog->m_Enable = 1;
  return 0;
}

// Unloads what the sections hold while the manager still counts as initialised, reports instances
// left behind, and then clears the table. It can be called again: the part that depends on the bit
// is skipped the second time.
HRESULT XGraphicalResourceManager::Shutdown() {
  if (IsInitialised()) {
    // Switching a section to automatic already unloads it when it is loaded and has no instances.
    // Sections with instances stay loaded and show up in the reports below.
    for (uint32_t i = 0; i < kMaxSections; ++i) SetSectionAutoUnload(i, true);
    UnloadEmptySections();
    for (int32_t iKind = 0; iKind < kRDT_Count; ++iKind) {
      const IXResourcePool* pPool = c_pKindPools[iKind];
      if (pPool && pPool->GetNumAllocatedInstances() != 0)
        QebAssertFailed(__FILE__, __LINE__, XGraphicalResourceManagerImpl::kAllocatedChecks[iKind]);
    }
    for (uint32_t sectionID = 0; sectionID < kMaxSections; ++sectionID)
      QEB_ASSERT(c_uSectionInstanceCount[ sectionID ] == 0);
  }
  // The order matters on both sides: the section calls above report a manager that is not
  // initialised, and ClearResourceTable below reports one that still is.
  SetStateBit(kInitialised, false);
  m_pCullSort = nullptr;
  ClearResourceTable();
  QEB_ASSERT(m_UpdateList.size() == 0);
  QEB_ASSERT(m_PausedUpdateList.size() == 0);
  QEB_ASSERT(m_RealtimeUpdateList.size() == 0);
  for (IXResourcePool* pPool : c_pKindPools)
    if (pPool && pPool->GetNumAllocatedInstances() == 0) pPool->SetMaxInstances(0);
  return 0;
}

// -- Kinds and pools ----------------------------------------------------------------------------

bool XGraphicalResourceManager::CheckKind(int32_t iKind) {
  if (iKind >= 0 && iKind < kRDT_Count) return true;
  QEB_ASSERT(false);
  return false;
}

// The pools are static and may be registered before a manager exists. They should be, as the
// constructor passes its sizes to the pools known at that moment.
void XGraphicalResourceManager::RegisterKindPool(int32_t iKind, IXResourcePool* pPool) {
  if (CheckKind(iKind)) c_pKindPools[iKind] = pPool;
}

IXResourcePool* XGraphicalResourceManager::GetKindPool(int32_t iKind) {
  return iKind >= 0 && iKind < kRDT_Count ? c_pKindPools[iKind] : nullptr;
}

HRESULT XGraphicalResourceManager::SetMaxInstances(int32_t iKind, uint32_t uCount) {
  if (IsInitialised() || !CheckKind(iKind)) {
    // A bad kind has been reported by CheckKind, so the assertion here is kept for the other
    // reason, a size set after Initialise.
    if (IsInitialised()) QEB_ASSERT(false);
    return E_FAIL;
  }
  if (uCount > 0xFFFF) {
    // A pool index is 16 bits: a larger value is clamped, not wrapped.
    QebPrintf("XGraphicalResourceManager: %s of %u is above 65535; the pool holds 65535\n",
              XGraphicalResourceManagerImpl::kPoolKeys[iKind], uCount);
    // 70000 becomes 65535; cut down to 16 bits it would have come out as 4464.
    uCount = 0xFFFF;
  }
  IXResourcePool* pPool = c_pKindPools[iKind];
  // Without a registered pool there is nothing to size and the answer is still 0; the value is not
  // kept for a pool that registers later.
  return pPool ? pPool->SetMaxInstances(uCount) : 0;
}

uint32_t XGraphicalResourceManager::GetMaxInstances(int32_t iKind) const {
  if (!CheckKind(iKind)) return 0;
  return c_pKindPools[iKind] ? c_pKindPools[iKind]->GetMaxInstances() : 0;
}

uint32_t XGraphicalResourceManager::GetNumFreeInstances(int32_t iKind) const {
  if (!CheckKind(iKind)) return 0;
  return c_pKindPools[iKind] ? c_pKindPools[iKind]->GetNumFreeInstances() : 0;
}

void XGraphicalResourceManager::AddSectionInstance(uint32_t sectionID, int32_t iDelta) {
  QEB_ASSERT(sectionID < kMaxSections);
  // A negative delta works through unsigned wrap: -1 turns into 0xFFFFFFFF, and 5 plus that is 4.
  // Instances leaving must match those that came in, or the count passes below zero to a huge
  // value.
  if (sectionID < kMaxSections) c_uSectionInstanceCount[sectionID] += static_cast<uint32_t>(iDelta);
}

uint32_t XGraphicalResourceManager::GetSectionInstanceCount(uint32_t sectionID) {
  return sectionID < kMaxSections ? c_uSectionInstanceCount[sectionID] : 0;
}

// -- Names ----------------------------------------------------------------------------------------

HRESULT XGraphicalResourceManager::RegisterDescriptor(XBaseResourceDescriptor* pDescriptor) {
  // A descriptor without a name could not be found again and is refused.
  if (!pDescriptor || !*pDescriptor->GetId()) return E_FAIL;
  const HRESULT hr = m_Names.Insert(pDescriptor);
  // Any answer but 0 is a failure, a name already taken among them, and the descriptor is then not
  // added to the list of registered ones either. Both stay in step.
  if (hr != 0) return E_FAIL;
  m_Registered.emplace_back(pDescriptor);
  return 0;
}

HRESULT XGraphicalResourceManager::UnregisterDescriptor(XBaseResourceDescriptor* pDescriptor) {
  if (!pDescriptor) return E_FAIL;
  XBaseResourceDescriptor* pFound = nullptr;
  // The name must lead to this very object. A duplicate that lost its name to an earlier
  // descriptor fails here and leaves that one in place.
  if (m_Names.Find(pDescriptor->GetId(), &pFound) != 0 || pFound != pDescriptor) return E_FAIL;
  // Done while m_Registered still holds its reference: erasing that entry may be the end of the
  // descriptor, and its name is needed for this.
  m_Names.Remove(pDescriptor->GetId());
  for (auto it = m_Registered.begin(); it != m_Registered.end(); ++it) {
    if (it->Get() != pDescriptor) continue;
    m_Registered.erase(it);
    break;
  }
  return 0;
}

namespace XGraphicalResourceManagerImpl {

// Whether the graph below the node holds a shape.
bool HasShape(XNode* pNode) {
  // Goes down depth first and stops at the first shape. A null child, an empty group or a node
  // that is neither shape nor interior node counts as having none.
  if (pNode == nullptr) return false;
  if (pNode->GetClass()->IsKindOf(&XShape::c_class)) return true;
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return false;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    if (HasShape(static_cast<XNode*>(XSListEntry(pChildren, i)))) return true;
  return false;
}

}  // namespace XGraphicalResourceManagerImpl

bool XGraphicalResourceManager::IsOneColour(const XImage* pImage) {
  return pImage != nullptr && XImageRegion::IsOneColour(pImage, 0, 0, pImage->m_Width, pImage->m_Height);
}

namespace XGraphicalResourceManagerImpl {

// Notes an ask in the resource log.
void NoteAsk(const char* pszName, XBaseResourceDescriptor* pDescriptor, bool bInstance) {
  // Left at once when the log is off, so that ordinary lookups do not pay for the state check,
  // which may walk a graph or read an image.
  if (!XResourceLog::IsOn()) return;
  if (pDescriptor == nullptr) {
    // Nothing was found, so there is no type to give and the entry stands under the name asked
    // for.
    XResourceLog::Note("grm", nullptr, pszName, XResourceLog::State::kMissing);
    return;
  }
  XResourceLog::Note("grm", pDescriptor->GetTypeName(), pDescriptor->GetId(),
                     XGraphicalResourceManager::LoggedStateOf(pDescriptor, bInstance));
}

}  // namespace XGraphicalResourceManagerImpl

// Sorts a found descriptor for the log: a placeholder is one that is there but has nothing real to
// show, such as a mesh without any shape or a bitmap of a single colour.
XResourceLog::State XGraphicalResourceManager::LoggedStateOf(XBaseResourceDescriptor* pDescriptor, bool bInstance) {
  using XGraphicalResourceManagerImpl::HasShape;
  if (pDescriptor == nullptr) return XResourceLog::State::kMissing;
  switch (pDescriptor->GetType()) {
    case kRDT_Null:
      // Finding a null resource is an ordinary hit; it becomes a placeholder when an instance of
      // it is asked for.
      return bInstance ? XResourceLog::State::kPlaceholder : XResourceLog::State::kFound;
    case kRDT_Mesh:
      // The graph is walked at every ask, only while the log is kept: the
      // walk stops at the first shape, and an answer kept by the
      // descriptor's address would outlive it when a later descriptor is
      // made at the same place.
      if (pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class) &&
          !HasShape(static_cast<XMeshDescriptor*>(pDescriptor)->GetGraphRootNode()))
        return XResourceLog::State::kPlaceholder;
      break;
    case kRDT_Bitmap:
      // The two named bitmaps count as found whatever their pixels are, and a bitmap that is not
      // loaded is not examined.
      if (pDescriptor->GetClass()->IsKindOf(&XBitmapDescriptor::c_class) && pDescriptor->IsLoaded() &&
          std::strcmp(pDescriptor->GetId(), "WhiteSquare") != 0 &&
          std::strcmp(pDescriptor->GetId(), "TextCursor") != 0) {
        const XOglTextureMap* pMap = static_cast<XBitmapDescriptor*>(pDescriptor)->GetImage();
        if (pMap != nullptr && IsOneColour(pMap->m_Texture)) return XResourceLog::State::kPlaceholder;
      }
      break;
    default:
      break;
  }
  return XResourceLog::State::kFound;
}

// No reference is added for the caller. The ask is noted in the log whether it succeeds or not.
XBaseResourceDescriptor* XGraphicalResourceManager::FindDescriptor(const char* pszName) const {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  XBaseResourceDescriptor* pFound = nullptr;
  m_Names.Find(pszName, &pFound);
  XGraphicalResourceManagerImpl::NoteAsk(pszName, pFound, false);
  return pFound;
}

HRESULT XGraphicalResourceManager::LookUpResource(const char* pszName) const {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  // With the log off the descriptor itself is not needed; with it on, it has to be fetched so that
  // the note can give its type and state.
  if (!XResourceLog::IsOn()) return m_Names.Find(pszName, nullptr);
  XBaseResourceDescriptor* pFound = nullptr;
  const HRESULT hr = m_Names.Find(pszName, &pFound);
  XGraphicalResourceManagerImpl::NoteAsk(pszName, hr == 0 ? pFound : nullptr, false);
  return hr;
}

HRESULT XGraphicalResourceManager::CreateInstance(const char* pszName, XResourceInstance*& rpInstance,
                                                  const char* pszLayerNames, bool bRealtime) {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  XBaseResourceDescriptor* pDescriptor = nullptr;
  if (m_Names.Find(pszName, &pDescriptor) != 0) pDescriptor = nullptr;
  XGraphicalResourceManagerImpl::NoteAsk(pszName, pDescriptor, true);
  // rpInstance is left as it was on a miss, so the caller has to go by the result.
  if (!pDescriptor) return E_FAIL;
  return pDescriptor->CreateInstance(rpInstance, pszLayerNames, bRealtime);
}

// Like CreateInstance, but the name map is searched by a prefix and a token instead of the full
// name.
HRESULT XGraphicalResourceManager::CreateInstanceByPrefix(const char* pszName, const char* pszToken,
                                                          XResourceInstance*& rpInstance, const char* pszLayerNames,
                                                          bool bRealtime) {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  XBaseResourceDescriptor* pDescriptor = nullptr;
  if (m_Names.FindByPrefix(pszName, pszToken, &pDescriptor) != 0) pDescriptor = nullptr;
  if (XResourceLog::IsOn()) {
    // The ask is the prefix with its token; what it found, under its own name.
    const std::string strAsked = std::string(pszName ? pszName : "") + "*" + (pszToken ? pszToken : "") + "*";
    // A miss is noted as a pattern: the prefix "Tree" and the token "Oak" give "Tree*Oak*".
    if (pDescriptor == nullptr) XGraphicalResourceManagerImpl::NoteAsk(strAsked.c_str(), nullptr, true);
    else XGraphicalResourceManagerImpl::NoteAsk(pDescriptor->GetId(), pDescriptor, true);
  }
  if (!pDescriptor) return E_FAIL;
  return pDescriptor->CreateInstance(rpInstance, pszLayerNames, bRealtime);
}

// -- Section resource table -----------------------------------------------------------------------

uint32_t XGraphicalResourceManager::HashResourceName(const char* pString) {
  QEB_ASSERT(pString != 0);
  if (!pString) return 0;
  // Longer names are reported but still hashed in full.
  QEB_ASSERT(QebStrlen( pString ) < 32);
  uint32_t h = 0;
  for (const char* p = pString; *p; ++p) {
    // Each character shifts the sum by four bits: "ab" gives 97, then 97 * 16 + 98 = 1650.
    // Characters count as signed, so the byte 0xE9 adds -23; changing that would move such names
    // to other slots.
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    const uint32_t g = h & 0xF0000000u;
    // Bits that reach the top four are folded back into bits 4 to 7 and then cleared: 0x30000000
    // is mixed in as 0x30. The result therefore stays below 0x10000000 and the next shift loses
    // nothing.
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

namespace XGraphicalResourceManagerImpl {
// The cache slot of a name text: the low byte of the sum of its address's
// four low bytes.
uint32_t NameCacheSlot(const char* pszName) {
  // The address 0x12345678 gives 0x78 + 0x56 + 0x34 + 0x12 = 0x114 and so slot 0x14. The slot
  // comes from where the text lies, not from what it says.
  const auto u = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pszName));
  return (u + (u >> 8) + (u >> 16) + (u >> 24)) & 0xFFu;
}
}  // namespace XGraphicalResourceManagerImpl

HRESULT XGraphicalResourceManager::AddSectionResource(XBaseResourceDescriptor* pDescriptor) {
  if (!pDescriptor) return E_INVALIDARG;
  QEB_ASSERT(m_uNumAvailableResources+1 < kMaxResources);
  // One slot is kept free at all times, because the probe loop below ends at an empty slot and
  // would otherwise run round a full table for ever.
  if (m_uNumAvailableResources + 1 >= kMaxResources) return E_FAIL;
  uint32_t uSlot = HashResourceName(pDescriptor->GetResourceId()) % kMaxResources;
  while (m_ResourceTable[uSlot]) {
    if (QebStrcmp(m_ResourceTable[uSlot]->GetResourceId(), pDescriptor->GetResourceId()) == 0)
      QEB_ASSERT(false);  // the same name twice: the first one is found
    // Linear probing with wrap-around; FindSectionResource has to step in exactly the same way to
    // find the entry again.
    uSlot = (uSlot + 1) % kMaxResources;
  }
  m_ResourceTable[uSlot] = pDescriptor;
  ++m_uNumAvailableResources;
  return 0;
}

HRESULT XGraphicalResourceManager::FindSectionResource(const char* pszName, uint32_t* puIndex) {
  if (!pszName) return E_INVALIDARG;
  NameCacheEntry& rCache = m_NameCache[XGraphicalResourceManagerImpl::NameCacheSlot(pszName)];
  // The same address may hold another text by now, and the slot another descriptor, so a
  // remembered index counts only after the names have been compared. The hit saves the hash and
  // the probing.
  if (rCache.pszName == pszName && rCache.uIndex < kMaxResources && m_ResourceTable[rCache.uIndex] &&
      QebStrcmp(m_ResourceTable[rCache.uIndex]->GetResourceId(), pszName) == 0) {
    ++m_uCacheHits;
    if (puIndex) *puIndex = rCache.uIndex;
    return 0;
  }
  uint32_t uSlot = HashResourceName(pszName) % kMaxResources;
  for (uint32_t uProbe = 0; uProbe < kMaxResources; ++uProbe) {
    // An empty slot proves the name absent, as adding would have used it. This holds because
    // entries are replaced in place or cleared all together; emptying a single slot would hide the
    // names stored beyond it.
    if (!m_ResourceTable[uSlot]) return E_FAIL;
    if (QebStrcmp(m_ResourceTable[uSlot]->GetResourceId(), pszName) == 0) {
      // Kept as a measure of crowding: a name whose own slot is 5 and which is found in slot 7
      // counts as 2.
      if (uProbe > m_uLongestProbe) m_uLongestProbe = uProbe;
      rCache.pszName = pszName;
      rCache.uIndex = static_cast<uint16_t>(uSlot);
      if (puIndex) *puIndex = uSlot;
      return 0;
    }
    uSlot = (uSlot + 1) % kMaxResources;
  }
  return E_FAIL;
}

HRESULT XGraphicalResourceManager::ClearResourceTable() {
  const bool m_bInitialised = IsInitialised();
  QEB_ASSERT(!m_bInitialised);
  for (auto& p : m_ResourceTable) p = nullptr;
  // The remembered indexes point into the table, so they go with it.
  for (NameCacheEntry& r : m_NameCache) r = NameCacheEntry{};
  m_uNumAvailableResources = 0;
  return 0;
}

// The caller starts with a position of 0 and passes the same variable again until false comes
// back. Resources come in slot order, not in the order they were added, and without a reference.
bool XGraphicalResourceManager::GetNextResource(uint32_t* puPos, XBaseResourceDescriptor** ppDescriptor) const {
  if (!puPos) return false;
  for (uint32_t i = *puPos; i < kMaxResources; ++i) {
    if (!m_ResourceTable[i]) continue;
    if (ppDescriptor) *ppDescriptor = m_ResourceTable[i].Get();
    *puPos = i + 1;
    return true;
  }
  *puPos = kMaxResources;
  return false;
}

HRESULT XGraphicalResourceManager::GetResourceIndex(const char* pszName) {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  const HRESULT hr = FindSectionResource(pszName, nullptr);
  if (hr == 0) return E_NOTIMPL;
  QEB_ASSERT(false);
  return hr;
}

// -- Sections -----------------------------------------------------------------------------------------

HRESULT XGraphicalResourceManager::SetSectionAutoUnload(uint32_t sectionID, bool bAuto) {
  QEB_ASSERT(sectionID < kMaxSections);
  if (sectionID >= kMaxSections) return E_INVALIDARG;
  m_SectionAutoUnload[sectionID] = bAuto ? 1 : 0;
  // A section that is already without instances would otherwise stay until the next update pass
  // looks at it.
  if (bAuto && m_SectionLoaded[sectionID] && c_uSectionInstanceCount[sectionID] == 0) return UnloadSection(sectionID);
  return 0;
}

HRESULT XGraphicalResourceManager::IsSectionEmpty(uint32_t sectionID, bool* pbEmpty) const {
  // Empty means without live instances; a section full of loaded resources counts as empty as
  // well.
  if (!CheckSection(sectionID) || !pbEmpty) return E_INVALIDARG;
  *pbEmpty = c_uSectionInstanceCount[sectionID] == 0;
  return 0;
}

HRESULT XGraphicalResourceManager::IsSectionLoaded(uint32_t sectionID, bool* pbLoaded) const {
  if (!CheckSection(sectionID) || !pbLoaded) return E_INVALIDARG;
  *pbLoaded = m_SectionLoaded[sectionID] != 0;
  return 0;
}

HRESULT XGraphicalResourceManager::SetSectionFlag(uint32_t sectionID, uint8_t uFlag) {
  QEB_ASSERT(sectionID < kMaxSections);
  if (sectionID >= kMaxSections) return E_INVALIDARG;
  m_SectionFlags[sectionID] = uFlag;
  return 0;
}

// A section that is not loaded is a success with nothing to do. Remaining instances are reported,
// but the data is released all the same, so the caller has to get rid of them first.
HRESULT XGraphicalResourceManager::UnloadSection(uint32_t sectionID) {
  if (!CheckSection(sectionID)) return E_INVALIDARG;
  if (!m_SectionLoaded[sectionID]) return 0;
  if (c_uSectionInstanceCount[sectionID] != 0)
    QebAssertFailed(__FILE__, __LINE__, "Attempting to unload section when instances still remain!");
  // Cleared before the release, so that the section counts as unloaded while its descriptors give
  // up their data.
  m_SectionLoaded[sectionID] = 0;
  return ReleaseSectionResources(sectionID, false);
}

// Fills a section whose descriptors already stand in the resource table without data: each loaded
// descriptor replaces the empty one of its name. Nothing new is added to the table.
HRESULT XGraphicalResourceManager::LoadSection(uint32_t sectionID) {
  using namespace XGraphicalResourceManagerImpl;
  if (!CheckSection(sectionID)) return E_INVALIDARG;
  if (m_SectionLoaded[sectionID]) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  // The pattern takes the id in its one integer conversion; a pattern asking
  // for anything else is refused rather than handed to a formatter.
  char szFile[512];
  // With the pattern "Bundl%03d.qeb" section 7 asks for "Bundl007.qeb".
  if (!QebFormatIndexedName(m_strBundlePattern.c_str(), sectionID, szFile, sizeof szFile)) {
    QEB_ASSERT(false && "the bundle file pattern takes one integer");
    return E_INVALIDARG;
  }
  // Marked before the file is read, so that a second call for the section during the load is
  // refused.
  m_SectionLoaded[sectionID] = 1;
  IXUnknown* pRoot = nullptr;
  const HRESULT hrLoad = LoadObjectGraph(szFile, nullptr, 0, &pRoot);
  QebPtr<IXGraphSet> pSet;
  if (SUCCEEDED(hrLoad)) pSet.Attach(GraphSetOf(pRoot));
  if (pRoot) pRoot->Release();
  if (FAILED(hrLoad) || !pSet) {
    m_SectionLoaded[sectionID] = 0;  // may be loaded later
    return FAILED(hrLoad) ? hrLoad : E_FAIL;
  }
  HRESULT hrWorst = 0;
  const uint32_t uCount = pSet->GetGraphCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    QebPtr<XBaseResourceDescriptor> pNew;
    pNew.Attach(GraphSetDescriptor(pSet, i));
    // Stands unless the item finds its place. An item without a fitting table entry makes the
    // whole call answer a failure, yet the others are still taken and the section stays loaded.
    HRESULT hr = E_FAIL;
    uint32_t uSlot = 0;
    if (pNew && SUCCEEDED(FindSectionResource(pNew->GetResourceId(), &uSlot))) {
      // The section's resource of that name, still empty, takes the loaded
      // data: the table entry is replaced by the loaded descriptor.
      XBaseResourceDescriptor* pOld = m_ResourceTable[uSlot];
      // Only an empty descriptor of the same section and type may be replaced: one with data or
      // instances is in use, and those instances would go on with the old object.
      if (pOld->GetSectionId() == sectionID && pOld->GetType() == pNew->GetType() && !pOld->IsLoaded() &&
          pOld->GetInstanceCount() == 0) {
        // The new descriptor first takes over from the old one, and the table changes once
        // PostLoad has succeeded too. The name and slot stay the same, so remembered indexes in
        // the name cache remain right.
        hr = pNew->CopyFrom(pOld);
        if (SUCCEEDED(hr)) hr = pNew->PostLoad();
        if (SUCCEEDED(hr)) m_ResourceTable[uSlot] = pNew;
      }
    }
    // Failure codes are negative, so the lowest value is the worst and one failure outlasts later
    // successes.
    if (hr < hrWorst) hrWorst = hr;
    ReportProgress(i, uCount);
  }
  return hrWorst;
}

HRESULT XGraphicalResourceManager::QueueSectionLoad(uint32_t sectionID) {
  if (!CheckSection(sectionID)) return E_INVALIDARG;
  if (m_SectionLoaded[sectionID]) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  m_PendingSectionLoads.push_back(sectionID);
  return 0;
}

// Frees memory but leaves the section marked as loaded, and passes over descriptors that still
// have instances. UnloadSection by contrast clears the mark and releases all of them.
HRESULT XGraphicalResourceManager::ReleaseSectionData(uint32_t sectionID) {
  if (!CheckSection(sectionID)) return E_INVALIDARG;
  if (!m_SectionLoaded[sectionID]) return 0;
  return ReleaseSectionResources(sectionID, true);
}

bool XGraphicalResourceManager::CheckSection(uint32_t sectionID) const {
  const bool m_bInitialised = IsInitialised();  // the report names the state
  QEB_ASSERT(m_bInitialised);
  // A manager that is not initialised is reported, but the answer depends on the range alone.
  QEB_ASSERT(sectionID < kMaxSections);
  return sectionID < kMaxSections;
}

HRESULT XGraphicalResourceManager::ReleaseSectionResources(uint32_t sectionID, bool bOnlyWithoutInstances) {
  HRESULT hrWorst = 0;
  for (const auto& pDescriptor : m_ResourceTable) {
    // Descriptors without data are skipped, so a second call over the same section finds nothing
    // left to do.
    if (!pDescriptor || !pDescriptor->IsLoaded() || pDescriptor->GetSectionId() != sectionID) continue;
    if (bOnlyWithoutInstances && pDescriptor->GetInstanceCount() != 0) continue;
    const HRESULT hr = pDescriptor->ReleaseData();
    if (hr < hrWorst) hrWorst = hr;
  }
  // Comes after the loop, once the section's data has been given up, and also when one of the
  // releases has failed.
  if (XResourceManager* pResources = XResourceManager::GetInstance()) pResources->Purge(false);
  return hrWorst;
}

HRESULT XGraphicalResourceManager::UnloadEmptySections() {
  // Nothing is unloaded while a progress hook is set, not even by an update pass or Shutdown.
  if (m_pfnProgress) return 0;
  HRESULT hrWorst = 0;
  for (uint32_t i = 0; i < kMaxSections; ++i) {
    if (!m_SectionAutoUnload[i] || !m_SectionLoaded[i] || c_uSectionInstanceCount[i] != 0) continue;
    const HRESULT hr = UnloadSection(i);
    if (hr < hrWorst) hrWorst = hr;
  }
  return hrWorst;
}

// -- Pending frees ---------------------------------------------------------------------------------------

HRESULT XGraphicalResourceManager::QueuePendingFree(XResourceInstance* pInstance) {
  if (!pInstance) return 0;
  // The lock lets threads other than the flushing one release instances.
  XTCriticalSectionLock lock(m_PendingFreeLock);
  m_PendingFrees.push_back(pInstance);
  return 0;
}

// With a manager the return to the pool is put off until FlushPendingFrees, so the object stays
// usable for a pass that still has it in its list. Without one there is no pass to wait for.
void XGraphicalResourceManager::FreeReleasedInstance(XResourceInstance* pInstance) {
  if (!pInstance) return;
  if (c_pTheInstance)
    c_pTheInstance->QueuePendingFree(pInstance);
  else
    pInstance->FreeToPool();
}

HRESULT XGraphicalResourceManager::FlushPendingFrees() {
  // Held over the walk and the clearing together: an instance queued by another thread in between
  // would otherwise be dropped from the list without going back to its pool.
  XTCriticalSectionLock lock(m_PendingFreeLock);
  // Index walk: a pool return may queue nothing new, but stay in range.
  for (size_t i = 0; i < m_PendingFrees.size(); ++i) m_PendingFrees[i]->FreeToPool();
  m_PendingFrees.clear();
  return 0;
}

uint32_t XGraphicalResourceManager::GetNumPendingFrees() {
  XTCriticalSectionLock lock(m_PendingFreeLock);
  return static_cast<uint32_t>(m_PendingFrees.size());
}

// -- Update pass -------------------------------------------------------------------------------------------

HRESULT XGraphicalResourceManager::RegisterForUpdate(XResourceInstance* pInstance) {
  XTCriticalSectionLock lock(m_UpdateLock);
  const bool m_bUpdating = IsUpdating();  // the report names the state
  QEB_ASSERT(!m_bUpdating);
  if (!pInstance) return E_INVALIDARG;
  // Realtime comes before paused: such an instance goes into the realtime list even during a pause
  // and keeps being updated.
  if (pInstance->IsRealtime())
    m_RealtimeUpdateList.push_back(pInstance);
  else if (IsPaused())
    m_PausedUpdateList.push_back(pInstance);
  else
    m_UpdateList.push_back(pInstance);
  return 0;
}

HRESULT XGraphicalResourceManager::UnregisterForUpdate(XResourceInstance* pInstance) {
  XTCriticalSectionLock lock(m_UpdateLock);
  // During a pass the removal is noted and answered with 0, even for an instance that was not
  // registered; that is found out when FinishPass repeats the call. The instance may still be
  // updated in this pass and must stay valid until its end.
  if (IsUpdating()) {
    m_DeferredRemovals.push_back(pInstance);
    return 0;
  }
  for (std::vector<XResourceInstance*>* pList : {&m_UpdateList, &m_PausedUpdateList, &m_RealtimeUpdateList}) {
    auto it = std::find(pList->begin(), pList->end(), pInstance);
    if (it == pList->end()) continue;
    *it = pList->back();
    // The last entry takes the place of the removed one, which saves moving the rest but changes
    // the order: A, B, C, D without B becomes A, D, C.
    pList->pop_back();
    return 0;
  }
  QEB_ASSERT(false);
  return E_FAIL;
}

HRESULT XGraphicalResourceManager::SetPaused(bool bPaused) {
  // 1 tells that nothing changed. It is not an error, so callers must not test for anything other
  // than 0.
  if (IsPaused() == bPaused) return 1;
  // The lists are not touched here; the next pass after the pause joins them in FoldPausedList.
  SetStateBit(kPaused, bPaused);
  return 0;
}

float XGraphicalResourceManager::Now() const { return m_pfnClock ? m_pfnClock() : QebGetTimeSeconds(); }

// The seconds since the previous call with the same pair of variables, held between 0 and 0.1. The
// first call gives 0, a gap of 0.016 is passed on as it is, and a stop of three seconds becomes
// 0.1.
float XGraphicalResourceManager::RealStep(float& rPrevious, bool& rbStarted) {
  const float fNow = Now();
  float fStep = rbStarted ? fNow - rPrevious : 0.0f;
  // Keeps the unclamped time, so what the limit cuts off is dropped and not made up for in later
  // passes.
  rPrevious = fNow;
  rbStarted = true;
  if (fStep > 0.1f) fStep = 0.1f;
  // Written as a negated comparison so that a step that is not a number becomes 0 as well.
  if (!(fStep >= 0.0f)) fStep = 0.0f;  // a clock changed for one that stands behind
  return fStep;
}

void XGraphicalResourceManager::FoldPausedList() {
  m_UpdateList.insert(m_UpdateList.end(), m_PausedUpdateList.begin(), m_PausedUpdateList.end());
  m_PausedUpdateList.clear();
}

void XGraphicalResourceManager::FinishPass() {
  std::vector<XResourceInstance*> removals;
  {
    XTCriticalSectionLock lock(m_UpdateLock);
    // Swapped out under the lock, which is then let go, as UnregisterForUpdate takes it for
    // itself.
    removals.swap(m_DeferredRemovals);
  }
  // The updating bit must be down by now; otherwise these calls would put the same removals off
  // again.
  for (XResourceInstance* pInstance : removals) UnregisterForUpdate(pInstance);
}

uint32_t XGraphicalResourceManager::GetUpdateWorkerCount() const { return m_pUpdatePool->pool.GetWorkerCount(); }

void XGraphicalResourceManager::SetMinInstancesPerUpdateThread(uint32_t uInstances) {
  // Update divides by this number, so 0 is turned into 1.
  m_uMinInstancesPerUpdateThread = uInstances == 0 ? 1 : uInstances;
}

// Updates realtime and normal instances with the same measured step; the argument is not used. The
// instances are copied into one list, shared out in runs between the calling thread and the pool,
// and the call returns when all are done.
HRESULT XGraphicalResourceManager::Update(float) {
  if (!IsInitialised()) return 0;
  const bool m_bUpdating = IsUpdating();
  QEB_ASSERT(m_bUpdating == false);
  XGrmUpdatePool& rPool = *m_pUpdatePool;
  if (!rPool.pool.isInitialised()) {
    rPool.pool.SetName("AnimTP");
    rPool.pool.Initialise(6, -1, 300);
  }
  // Has its own pair of variables, apart from those of UpdateSingleThreaded, so each kind of pass
  // measures from its own previous call.
  const float fStep = RealStep(m_fThreadedPrevious, m_bThreadedStarted);
  // Must come before the list is chosen, so that instances registered during a pause are updated
  // in the first pass after it.
  if (!IsPaused()) FoldPausedList();
  // In a pause just the instances registered since it began move on; those in the normal list
  // stand still until it ends.
  const std::vector<XResourceInstance*>& rMain = IsPaused() ? m_PausedUpdateList : m_UpdateList;
  // The realtime list, then the normal or paused list, in order, without
  // the null entries.
  std::vector<XResourceInstance*>& rInstances = rPool.passInstances;
  rInstances.clear();
  for (XResourceInstance* pInstance : m_RealtimeUpdateList)
    if (pInstance) rInstances.push_back(pInstance);
  for (XResourceInstance* pInstance : rMain)
    if (pInstance) rInstances.push_back(pInstance);

  // From here to the end of the pass removals are put off, so the instances copied above stay
  // registered throughout.
  SetStateBit(kUpdating, true);
  // Runs on the calling thread before any worker starts, so no section data is released while
  // instances are being updated.
  UnloadEmptySections();
  // Threads for the pass, the calling thread included: one per full share
  // of the least instances worth a thread, at most one per worker and the
  // calling thread. Below two shares the calling thread updates them all
  // and no worker is woken.
  const size_t uTotal = rInstances.size();
  // The added one stands for the calling thread and keeps the limit at one thread when the pool
  // has no workers.
  const size_t uMostThreads = std::min<size_t>(size_t{rPool.pool.GetWorkerCount()} + 1, kMaxUpdateThreads);
  // With at least 50 instances per thread, 220 instances give 4 threads, 99 give 1 and 10 also
  // give 1, as long as the limit allows.
  const size_t uThreads =
      uTotal == 0 ? 0 : std::clamp<size_t>(uTotal / m_uMinInstancesPerUpdateThread, 1, uMostThreads);
  m_uLastPassThreads = static_cast<uint32_t>(uThreads);
  rPool.uUsed = 0;
  if (uThreads == 1) {
    for (XResourceInstance* pInstance : rInstances) pInstance->Update(fStep);
  } else if (uThreads > 1) {
    // Contiguous shares, the first ones one instance longer when the count
    // does not divide; the calling thread takes the first. A worker takes
    // several tasks at each hold of the pool's lock: each other share is
    // cut into that many consecutive pieces, so that one take is one share
    // and the pool wakes one worker per share.
    constexpr size_t kPieces = XT_THREADPOOL_TASKS_PER_TAKE;
    static_assert((kMaxUpdateThreads - 1) * kPieces <= kMaxUpdateTasks);
    size_t uNext = 0;
    size_t uFirstEnd = 0;
    for (size_t r = 0; r < uThreads; ++r) {
      // Ten instances on three threads give shares of 4, 3 and 3: the remainder of 1 goes to the
      // first share.
      const size_t uLength = uTotal / uThreads + (r < uTotal % uThreads ? 1 : 0);
      if (r == 0) {
        uFirstEnd = uLength;
      } else {
        for (size_t k = 0; k < kPieces; ++k) {
          auto& rTask = rPool.tasks[rPool.uUsed++];
          // The multiplication comes before the division, so the rounding spreads and the pieces
          // join without a gap. With four pieces a share of 10 is cut at 2, 5 and 7, giving 2, 3,
          // 2 and 3 instances; a short share may give empty pieces.
          const size_t uFrom = uNext + uLength * k / kPieces;
          rTask.m_pManager = this;
          rTask.m_ppInstances = rInstances.data() + uFrom;
          rTask.m_uCount = static_cast<uint32_t>(uNext + uLength * (k + 1) / kPieces - uFrom);
          rTask.m_fStep = fStep;
          rPool.pool.AddTask(&rTask);
        }
      }
      uNext += uLength;
    }
    // One worker for each share but the calling thread's own, started after all tasks have been
    // added.
    rPool.pool.Start(static_cast<uint32_t>(uThreads - 1));
    for (size_t i = 0; i < uFirstEnd; ++i) rInstances[i]->Update(fStep);
    // The tasks and the list they point into may be touched again after this and not before.
    rPool.pool.Wait();
  }
  for (uint32_t i = 0; i < rPool.uUsed; ++i) {
    rPool.tasks[i].m_pManager = nullptr;
    // The pointers would not survive the next pass, which refills passInstances and may move it.
    rPool.tasks[i].m_ppInstances = nullptr;
    rPool.tasks[i].m_uCount = 0;
    rPool.tasks[i].m_fStep = 0.0f;
  }
  rPool.uUsed = 0;
  // Lowered before FinishPass, which relies on it.
  SetStateBit(kUpdating, false);
  FinishPass();
  DrainWatcher();
  return 0;
}

// Runs all instances on the calling thread. Realtime ones get the measured clock step, the others
// the caller's own, which is used as it is, without the limits of RealStep.
HRESULT XGraphicalResourceManager::UpdateSingleThreaded(float fStep) {
  if (!IsInitialised()) return 0;
  const bool m_bUpdating = IsUpdating();  // the report names the state
  QEB_ASSERT(!m_bUpdating);
  SetStateBit(kUpdating, true);
  UnloadEmptySections();
  const float fRealStep = RealStep(m_fSinglePrevious, m_bSingleStarted);
  // Walked by index with the size read at each step, since an instance registered by an Update may
  // move the list; it then still gets its turn in this pass.
  for (size_t i = 0; i < m_RealtimeUpdateList.size(); ++i)
    if (m_RealtimeUpdateList[i]) m_RealtimeUpdateList[i]->Update(fRealStep);
  if (!IsPaused()) FoldPausedList();
  std::vector<XResourceInstance*>& rMain = IsPaused() ? m_PausedUpdateList : m_UpdateList;
  for (size_t i = 0; i < rMain.size(); ++i)
    if (rMain[i]) rMain[i]->Update(fStep);
  SetStateBit(kUpdating, false);
  FinishPass();
  DrainWatcher();
  return 0;
}

// -- Shared objects -----------------------------------------------------------------------------------------

HRESULT XGraphicalResourceManager::SetSceneScript(SceneScript* pScript) {
  SceneScript* pOld = m_pSceneScript;
  // Nothing is carried over for the first script, for a null one or for the same one again.
  if (pOld && pScript && pOld != pScript) {
    // What stands in the old script's layers goes on in the new script's
    // layers of the same names.
    for (uint32_t i = 0; i < pOld->GetNumLayers(); ++i) {
      SceneLayer* pOldLayer = pOld->GetLayer(i);
      XGroup* pOldGroup = pOldLayer ? pOldLayer->GetGroup() : nullptr;
      if (!pOldGroup || XSListCount(pOldGroup->m_Children) == 0) continue;
      SceneLayer* pNewLayer = pScript->FindLayer(pOldLayer->GetName());
      XGroup* pNewGroup = pNewLayer ? pNewLayer->GetGroup() : nullptr;
      // A layer that has no counterpart in the new script is left behind with its children.
      if (!pNewGroup) continue;
      // The new layer also takes over what the old layer was attached to.
      pNewLayer->SetAttachment(pOldLayer->GetAttachment());
      const uint32_t uCount = XSListCount(pOldGroup->m_Children);
      for (uint32_t c = 0; c < uCount; ++c) {
        XContainer* pChild = XSListEntry(pOldGroup->m_Children, c);
        // The children are added to the new group and not taken out of the old one, so both share
        // them until the old script lets go. That is why the count stays fixed during the walk.
        if (pChild)
          XMFImpl::AppendInterface(pNewGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                                   static_cast<IXSerializable*>(pChild));
      }
      pNewGroup->SetChanged();
    }
  }
  // The new script is held before the old one is released; setting the same script again would
  // otherwise be able to free it.
  if (pScript) pScript->AddRef();
  m_pSceneScript = pScript;
  if (pOld) pOld->Release();
  return 0;
}

// Null for a missing script, a null name or an unknown layer alike. No reference is added, and a
// group kept across SetSceneScript may belong to the old script.
XGroup* XGraphicalResourceManager::GetLayerGroup(const char* pszLayerName) const {
  SceneLayer* pLayer = m_pSceneScript && pszLayerName ? m_pSceneScript->FindLayer(pszLayerName) : nullptr;
  return pLayer ? pLayer->GetGroup() : nullptr;
}
