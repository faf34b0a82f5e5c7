// Serialisable classes for the object stream tests, fuzz targets and
// benchmarks.
//
//   TBase   root class record (no objects of its own)
//   TNode   : TBase   every kind of value, child and link references, raw
//                     bytes, a group of attributes, an optional post-load
//                     callback
//   TLeaf   : TNode   the same fields under another class
//   TLongNamed...     : TNode, a 40-character class name
//   TEmpty  : TBase   writes nothing
//   TSkip   : TBase   reads arrays with null destinations, then a marker
//   TService          a service-category class that is serialisable
//   TPlain            creatable, but not serialisable
//
// Nodes hold references to their children and links; cycles are broken with
// TNode::UnlinkAll.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

namespace objtest {

inline constexpr GUID CLSID_TBase = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr GUID CLSID_TNode = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr GUID CLSID_TLeaf = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
inline constexpr GUID CLSID_TLongNamed = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};
inline constexpr GUID CLSID_TEmpty = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 5}};
inline constexpr GUID CLSID_TSkip = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 6}};
inline constexpr GUID CLSID_TService = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 7}};
inline constexpr GUID CLSID_TPlain = {0x7E570001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 8}};

inline constexpr const char* kLongClassName = "TLongNamedClassWithAFortyCharacterName40";  // 40 characters

extern const char* const g_apszModes[];  // kMode_Fast, kMode_Slow

class TBase : public QebObject<IXSerializable, QEB::OnHeap> {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  QEB_BEGIN_INTERFACE_MAP(TBase)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXSerializable)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXSerializable)
  QEB_END_INTERFACE_MAP()
  HRESULT SerialiseOut(IXObjectOutputStream*) override { return S_OK; }
  HRESULT SerialiseIn(IXObjectInputStream*) override { return S_OK; }
};

class TNode : public TBase {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  TNode();
  ~TNode() override;

  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;

  // Replaces the link / appends a child (a reference is taken).
  void SetLink(TNode* p);
  void AddChild(TNode* p);
  // Drops this node's references.
  void Unlink();
  // Drops the references of every live node not marked bKeep (breaks
  // cycles).
  static void UnlinkAll();
  static uint32_t LiveCount();
  // True when the values (not the references) are equal.
  bool SameValues(const TNode& other) const;

  static constexpr int32_t kDefaultValue = 7;

  int32_t iValue = kDefaultValue;
  float fValue = 0.0f;
  double dValue = 0.0;
  XString strName;
  XString strLabel;  // written inside the "Label" group
  GUID guid{};
  uint8_t u8 = 0;
  int8_t i8 = 0;
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  bool bFlag = false;
  uint32_t eMode = 0;
  int32_t iPriority = -1;  // >= 0: registers a post-load callback with it
  std::vector<TNode*> children;
  TNode* pLink = nullptr;
  std::vector<uint8_t> bytes;
  // What the stream reported while reading.
  uint8_t uSeenVersion = 0;
  uint8_t uSeenBaseVersion = 0;
  bool bKeep = false;

  // The post-load callbacks in the order they ran (node names).
  static std::vector<std::string> s_PostLoadLog;
};

class TLeaf : public TNode {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

class TLongNamed : public TNode {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

class TEmpty : public TBase {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

// Writes two strings, three u32 and a marker; reads the arrays into null
// destinations and then the marker.
class TSkip : public TBase {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  int32_t iMarker = 0;
};

class TService : public TBase {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

class TPlain : public QebObject<IXUnknown, QEB::OnHeap> {
 public:
  static QebClass c_class;
  QEB_BEGIN_INTERFACE_MAP(TPlain)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXUnknown)
  QEB_END_INTERFACE_MAP()
};

// Registers the classes with the class manager and the root object manager
// (once).
void RegisterTestClasses();

// Creates a node of the class (count 1).
template <class T>
T* New() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXSerializable*>(p));
}

}  // namespace objtest
