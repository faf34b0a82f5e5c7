/*
 * Defines the serialisable classes of the object stream tests, mainly a node graph that is written
 * field by field and read back. RegisterTestClasses must run before streams look these classes up
 * by their class records. SerialiseOut and SerialiseIn of a class are two halves of one layout, so
 * a change in order, name or type belongs in both. Nodes own counted references to children and
 * link, and enter themselves in a shared live set, which UnlinkAll walks to take cycles apart.
 */
#include "ObjectStreamTestClasses.h"

#include <cstring>
#include <set>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace objtest {

// No count is passed along with this table, so the null entry has to stay last.
const char* const g_apszModes[] = {"kMode_Fast", "kMode_Slow", nullptr};
std::vector<std::string> TNode::s_PostLoadLog;

namespace {

// A function-local static is built on first use, so even a node created during static
// initialisation finds the set ready.
std::set<TNode*>& Live() {
  static std::set<TNode*> s_Live;
  return s_Live;
}

const QebClassInfo s_BaseInfo = {"TBase", 0, sizeof(TBase), &CLSID_TBase, nullptr, 0, 0, 4, nullptr, nullptr};
const QebClassInfo s_NodeInfo = {"TNode", 0, sizeof(TNode), &CLSID_TNode, nullptr, 0, 0, 2, nullptr, nullptr};
const QebClassInfo s_LeafInfo = {"TLeaf", 0, sizeof(TLeaf), &CLSID_TLeaf, nullptr, 0, 0, 1, nullptr, nullptr};
const QebClassInfo s_LongInfo = {kLongClassName, 0, sizeof(TLongNamed), &CLSID_TLongNamed, nullptr, 0, 0, 1,
                                 nullptr, nullptr};
const QebClassInfo s_EmptyInfo = {"TEmpty", 0, sizeof(TEmpty), &CLSID_TEmpty, nullptr, 0, 0, 1, nullptr, nullptr};
const QebClassInfo s_SkipInfo = {"TSkip", 0, sizeof(TSkip), &CLSID_TSkip, nullptr, 0, 0, 1, nullptr, nullptr};
const QebClassInfo s_ServiceInfo = {"TService", 0, sizeof(TService), &CLSID_TService, nullptr, 0, 0, 1, nullptr,
                                    nullptr};
const QebClassInfo s_PlainInfo = {"TPlain", 0, sizeof(TPlain), &CLSID_TPlain, nullptr, 0, 0, 1, nullptr, nullptr};

// The object as a node (its reference moves along), or null after
// releasing an object of another class.
TNode* AsNodeOrRelease(IXSerializable* p) {
  if (p == nullptr) return nullptr;
  QebClass* pClass = p->GetClass();
  if (pClass && pClass->IsKindOf(&TNode::c_class)) return static_cast<TNode*>(p);
  p->Release();
  return nullptr;
}

void PostLoad(void* pUser, IXObjectInputStream*) {
  TNode::s_PostLoadLog.push_back(static_cast<TNode*>(pUser)->strName.c_str());
}

}  // namespace

// The two roots, TBase and TPlain, name themselves as base class. TBase has no create function.
QebClass TBase::c_class(&s_BaseInfo, &TBase::c_class, nullptr, kCategoryObject, nullptr);
QebClass TNode::c_class(&s_NodeInfo, &TBase::c_class, &QebCreateTracked<TNode>, kCategoryObject, nullptr);
QebClass TLeaf::c_class(&s_LeafInfo, &TNode::c_class, &QebCreateTracked<TLeaf>, kCategoryObject, nullptr);
QebClass TLongNamed::c_class(&s_LongInfo, &TNode::c_class, &QebCreateTracked<TLongNamed>, kCategoryObject, nullptr);
QebClass TEmpty::c_class(&s_EmptyInfo, &TBase::c_class, &QebCreateTracked<TEmpty>, kCategoryObject, nullptr);
QebClass TSkip::c_class(&s_SkipInfo, &TBase::c_class, &QebCreateTracked<TSkip>, kCategoryObject, nullptr);
QebClass TService::c_class(&s_ServiceInfo, &TBase::c_class, &QebCreateTracked<TService>, kCategoryService, nullptr);
QebClass TPlain::c_class(&s_PlainInfo, &TPlain::c_class, &QebCreateTracked<TPlain>, kCategoryObject, nullptr);

void RegisterTestClasses() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  for (QebClass* p : {&TBase::c_class, &TNode::c_class, &TLeaf::c_class, &TLongNamed::c_class, &TEmpty::c_class,
                      &TSkip::c_class, &TService::c_class, &TPlain::c_class})
    QebClassManager::RegisterClass(p);
  QebClassManager::Start();
}

TNode::TNode() { Live().insert(this); }

TNode::~TNode() {
  Unlink();
  Live().erase(this);
}

// The new reference is taken before the old one is dropped. If p is the current link and this node
// holds its only reference, the count goes 1, 2, 1; the other order would destroy it first.
void TNode::SetLink(TNode* p) {
  if (p) p->AddRef();
  if (pLink) pLink->Release();
  pLink = p;
}

// A null child is stored too, and counts as an entry when the node is written.
void TNode::AddChild(TNode* p) {
  if (p) p->AddRef();
  children.push_back(p);
}

// The members are emptied before anything is released, because a release can lead back here. If A
// and B hold each other's only reference, A.Unlink() destroys B, whose destructor releases A,
// whose destructor calls Unlink again and must find nothing left to drop.
void TNode::Unlink() {
  std::vector<TNode*> old;
  old.swap(children);
  TNode* pOldLink = pLink;
  pLink = nullptr;
  for (TNode* p : old)
    if (p) p->Release();
  if (pOldLink) pOldLink->Release();
}

void TNode::UnlinkAll() {
  // Works on a copy, since a dying node erases itself from the live set. The extra reference keeps
  // each listed node alive until all are unlinked: in a two-node cycle the counts go 1, 2, 1, 0.
  std::vector<TNode*> nodes;
  for (TNode* p : Live())
    if (!p->bKeep) nodes.push_back(p);
  for (TNode* p : nodes) p->AddRef();
  for (TNode* p : nodes) p->Unlink();
  for (TNode* p : nodes) p->Release();
}

uint32_t TNode::LiveCount() { return static_cast<uint32_t>(Live().size()); }

// Floats are compared by their bits, so a NaN equals the same NaN while 0.0 and -0.0 differ. For
// references, just the number of children and whether a link exists count.
bool TNode::SameValues(const TNode& o) const {
  return iValue == o.iValue && std::memcmp(&fValue, &o.fValue, 4) == 0 && std::memcmp(&dValue, &o.dValue, 8) == 0 &&
         strName == o.strName && strLabel == o.strLabel && guid == o.guid && u8 == o.u8 && i8 == o.i8 &&
         u16 == o.u16 && i16 == o.i16 && u32 == o.u32 && u64 == o.u64 && i64 == o.i64 && bFlag == o.bFlag &&
         eMode == o.eMode && iPriority == o.iPriority && bytes == o.bytes && children.size() == o.children.size() &&
         (pLink == nullptr) == (o.pLink == nullptr);
}

HRESULT TNode::SerialiseOut(IXObjectOutputStream* s) {
  HRESULT hr = s->WriteTag("TNOD", 4, "Tag");
  // The last argument is true when iValue is 7, the value a new node starts with.
  if (hr >= 0) hr = s->WriteInt32(iValue, "Value", iValue == kDefaultValue);
  if (hr >= 0) hr = s->WriteFloat32(fValue, "Scale", false);
  if (hr >= 0) hr = s->WriteFloat64(dValue, "Precise", false);
  if (hr >= 0) hr = s->WriteString(strName, "Name", false);
  if (hr >= 0) hr = s->BeginAttributes("Label");
  if (hr >= 0) hr = s->WriteString(strLabel, "text", false);
  if (hr >= 0) hr = s->WriteUint8(u8, "count", false);
  if (hr >= 0) hr = s->EndAttributes("Label");
  if (hr >= 0) hr = s->WriteGuid(guid, "Id", false);
  if (hr >= 0) hr = s->WriteInt8(i8, "I8", false);
  if (hr >= 0) hr = s->WriteUint16(u16, "U16", false);
  if (hr >= 0) hr = s->WriteInt16(i16, "I16", false);
  if (hr >= 0) hr = s->WriteUint32(u32, "U32", false);
  if (hr >= 0) hr = s->WriteUint64(u64, "U64", false);
  if (hr >= 0) hr = s->WriteInt64(i64, "I64", false);
  if (hr >= 0) hr = s->WriteBoolean(bFlag, "Flag", false);
  if (hr >= 0) hr = s->WriteEnum(eMode, g_apszModes, "Mode", false);
  if (hr >= 0) hr = s->WriteInt32(iPriority, "Priority", false);
  if (hr >= 0) hr = s->WriteCount(static_cast<uint32_t>(children.size()), "Children");
  if (hr >= 0 && !children.empty()) {
    // An array of TNode* can't be passed as an array of IXSerializable*, so each pointer is
    // converted on its own.
    std::vector<IXSerializable*> refs(children.begin(), children.end());
    hr = s->WriteObjects(refs.data(), static_cast<uint32_t>(refs.size()), "Children");
  }
  if (hr >= 0) hr = s->WriteObject(pLink, "Link");
  if (hr >= 0) hr = s->WriteCount(static_cast<uint32_t>(bytes.size()), "Data");
  if (hr >= 0 && !bytes.empty()) hr = s->WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "Data");
  return hr < 0 ? hr : S_OK;
}

// Fields are stored as they are read, so a failure leaves the node partly changed.
HRESULT TNode::SerialiseIn(IXObjectInputStream* s) {
  // GetClass is virtual: a TLeaf asks for the version of TLeaf here, not of TNode.
  uSeenVersion = s->GetClassVersion(GetClass());
  uSeenBaseVersion = s->GetClassVersion(&TBase::c_class);
  HRESULT hr = s->ReadTag("TNOD", 4, "Tag");
  if (hr >= 0) hr = s->ReadInt32(&iValue, "Value");
  if (hr >= 0) hr = s->ReadFloat32(&fValue, "Scale");
  if (hr >= 0) hr = s->ReadFloat64(&dValue, "Precise");
  if (hr >= 0) hr = s->ReadString(&strName, "Name");
  if (hr >= 0) hr = s->BeginAttributes("Label");
  if (hr >= 0) hr = s->ReadString(&strLabel, "text");
  if (hr >= 0) hr = s->ReadUint8(&u8, "count");
  if (hr >= 0) hr = s->EndAttributes("Label");
  if (hr >= 0) hr = s->ReadGuid(&guid, "Id");
  if (hr >= 0) hr = s->ReadInt8(&i8, "I8");
  if (hr >= 0) hr = s->ReadUint16(&u16, "U16");
  if (hr >= 0) hr = s->ReadInt16(&i16, "I16");
  if (hr >= 0) hr = s->ReadUint32(&u32, "U32");
  if (hr >= 0) hr = s->ReadUint64(&u64, "U64");
  if (hr >= 0) hr = s->ReadInt64(&i64, "I64");
  if (hr >= 0) hr = s->ReadBoolean(&bFlag, "Flag");
  if (hr >= 0) hr = s->ReadEnum(&eMode, g_apszModes, "Mode");
  if (hr >= 0) hr = s->ReadInt32(&iPriority, "Priority");
  uint32_t uChildren = 0;
  if (hr >= 0) hr = s->ReadCount(&uChildren, "Children");
  if (hr < 0) return hr;
  for (TNode* p : children)
    if (p) p->Release();
  children.assign(uChildren, nullptr);
  if (uChildren) {
    std::vector<IXSerializable*> refs(uChildren, nullptr);
    hr = s->ReadObjects(refs.data(), uChildren, "Children");
    // Runs even after a failed read, so that references already delivered get an owner. With a
    // TLeaf, a null and a TSkip, children becomes leaf, null, null and the result is E_FAIL,
    // because only the TSkip was non-null and refused.
    for (uint32_t i = 0; i < uChildren; ++i) {
      children[i] = AsNodeOrRelease(refs[i]);  // references kept
      if (refs[i] != nullptr && children[i] == nullptr) hr = E_FAIL;
    }
    if (hr < 0) return hr;
  }
  IXSerializable* pRead = nullptr;
  hr = s->ReadObject(&pRead, "Link", 0);
  if (hr < 0) {
    if (pRead) pRead->Release();
    return hr;
  }
  TNode* pNode = AsNodeOrRelease(pRead);
  if (pRead != nullptr && pNode == nullptr) return E_FAIL;
  // The old link is given up only once the new one has been read and accepted.
  if (pLink) pLink->Release();
  pLink = pNode;
  uint32_t uBytes = 0;
  hr = s->ReadCount(&uBytes, "Data");
  if (hr < 0) return hr;
  bytes.assign(uBytes, 0);
  if (uBytes) hr = s->ReadBytes(bytes.data(), uBytes, "Data");
  if (hr < 0) return hr;
  // Registered last, so a node whose reading failed gets no callback. Priority 0 registers, the
  // default -1 doesn't. No reference is taken here for the pointer handed over.
  if (iPriority >= 0) s->AddPostLoadCallback(this, &PostLoad, iPriority);
  return S_OK;
}

HRESULT TSkip::SerialiseOut(IXObjectOutputStream* s) {
  const XString astr[2] = {"one", "two"};
  const uint32_t au[3] = {1, 2, 3};
  HRESULT hr = s->WriteStrings(astr, 2, "S");
  if (hr >= 0) hr = s->WriteUint32s(au, 3, "U");
  if (hr >= 0) hr = s->WriteInt32(iMarker, "Marker", false);
  return hr;
}

// The counts 2 and 3 must match SerialiseOut. The marker follows the skipped arrays, so it comes
// back right only if the stream moved past them exactly.
HRESULT TSkip::SerialiseIn(IXObjectInputStream* s) {
  HRESULT hr = s->ReadStrings(nullptr, 2, "S");
  if (hr >= 0) hr = s->ReadUint32s(nullptr, 3, "U");
  if (hr >= 0) hr = s->ReadInt32(&iMarker, "Marker");
  return hr;
}

}  // namespace objtest
