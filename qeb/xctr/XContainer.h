// XContainer: the engine's reflective data object. Every member of a
// container class is described by a field descriptor that the class
// registers when it is initialised, so a container can be written to and
// read from object streams, copied, cloned, searched for references and
// dispatched on by actions without code of its own.
//
// A derived class:
//
//   class XThing : public XContainer {
//     XCTR_DECLARE_CONTAINER(XThing)
//    public:
//     int32_t m_iValue = 0;
//   };
//   // XThing.cpp
//   static HRESULT InitThing(QebClass* pClass);   // registers the fields, ends
//                                                // with XContainerClass::RegisterFields
//   static const QebClassInfo s_Info = {"XThing", 0, sizeof(XThing), &CLSID_XThing, nullptr};
//   XContainerClass XThing::c_class(&s_Info, &XContainer::c_class, &XContainerCreate<XThing>, kCategoryContainer,
//                                   &InitThing);
//
// The container id (the class's dispatch index) is kept in every instance
// and rewritten when the class's id changes.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class XContainerClass;
class QebArray;

class XContainer : public QebObject<IXSerializable, QEB::OnHeapWithID> {
  QEB_BEGIN_INTERFACE_MAP(XContainer)
    QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXSerializable)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXSerializable)
  QEB_END_INTERFACE_MAP()

 public:
  static XContainerClass c_class;
  QebClass* GetClass() override;

  XContainer();
  ~XContainer() override;

  // Writes "CTNR", the internal flags, the user flags (0), the dynamic-field
  // count (0) and every field, most derived level first. Returns 0, or the
  // first negative result of the stream (a failed save is never reported as
  // success).
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  // Reads that form. A bad tag: E_FAIL with the object unchanged. A failing
  // field read stops the read and returns its result.
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  virtual const XString& GetName() const;

  XContainerClass* GetContainerClass();
  const XContainerClass* GetContainerClass() const { return const_cast<XContainer*>(this)->GetContainerClass(); }
  uint16_t GetContainerId() const { return m_uContainerId; }
  void SetContainerId(uint16_t uId) { m_uContainerId = uId; }
  // Internal flags (bits 0, 2 and 3 of the object flags).
  uint8_t GetInternalFlags() const { return GetObjectFlags() & kContainerFlagsMask; }

  // Copies every field (obsolete ones excepted) from a container of the
  // same class, last field first, then the internal flags.
  void CopyFrom(const XContainer* pSrc);
  // Copies the field at an index of the complete field list.
  void CopyField(uint32_t uIndex, const XContainer* pSrc);
  // Copies between classes; a source index beyond the source's list copies
  // nothing.
  void CopyField(uint32_t uIndex, const XContainer* pSrc, uint32_t uSrcIndex);
  // A new instance of the class with this object's fields (count 0), or null.
  XContainer* Clone() const;

  // Container-wide passes over every live container of every initialised
  // container class (category 2).
  static uint32_t ReplaceReferences(XContainer* const* ppOld, uint32_t uOldCount, XContainer* pNew);
  static uint32_t RemapArrays(QebArray* const* ppOld, QebArray* const* ppNew, uint32_t uCount);
  static uint32_t ShareEqualArrays();

  // The creation function of the root class.
  static IXUnknown* CreateRoot();

 protected:
  // Points every multi-value member of the class at its kind's default
  // empty array (one reference each). Called by XContainerCreate.
  void InitMultiFields(XContainerClass* pClass);

 private:
  template <class T>
  friend IXUnknown* XContainerCreate();
  uint16_t m_uContainerId = 0;
};

// Declares the record and GetClass of a container class.
#define XCTR_DECLARE_CONTAINER(T) QEB_DECLARE_CLASS_RECORD(T, XContainerClass)

// The creation function of a container class: a new object carrying the
// class's current id, its multi-value members at their empty arrays,
// tracked by the class.
template <class T>
IXUnknown* XContainerCreate() {
  T::c_class.RestoreFields();
  T* p = new T();
  p->InitMultiFields(&T::c_class);
  p->m_uContainerId = static_cast<uint16_t>(T::c_class.GetDispatchIndex());
  T::c_class.TrackInstance(p);
  return static_cast<IXSerializable*>(p);
}

// The container behind an interface pointer that a class's instance list or
// a creation function handed out.
inline XContainer* XContainerFromUnknown(IXUnknown* p) {
  return static_cast<XContainer*>(static_cast<IXSerializable*>(p));
}
