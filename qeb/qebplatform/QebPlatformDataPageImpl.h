// Data pages: one record laid out by a data form.
//
// Every request, answer and notice of the platform layer is a page. Fields
// are reached by name (hashed with FieldKey) or by code; every access checks
// the field's slot size first and then its type, and answers
// kResult_DataPage_InvalidName, _InvalidSize or _InvalidType, never a
// conversion. Getters share strings, byte blocks and vectors and add a
// reference to objects; every successful set adds 1 to the revision (1 for a
// new page).
//
// A page is not locked: it is filled by one thread and then handed on (to
// the switch's queue, to a peer socket) without being touched again.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataDescImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"

class XString;

namespace QebPlatform {

// The field type a value type of the typed access asks for.
template <class T>
struct DataValueType;
template <> struct DataValueType<bool> { static constexpr ClassIdEnum kType = kClassId_Bool; };
template <> struct DataValueType<uint8_t> { static constexpr ClassIdEnum kType = kClassId_Uint8; };
template <> struct DataValueType<int8_t> { static constexpr ClassIdEnum kType = kClassId_Sint8; };
template <> struct DataValueType<uint16_t> { static constexpr ClassIdEnum kType = kClassId_Uint16; };
template <> struct DataValueType<int16_t> { static constexpr ClassIdEnum kType = kClassId_Sint16; };
template <> struct DataValueType<uint32_t> { static constexpr ClassIdEnum kType = kClassId_Uint32; };
template <> struct DataValueType<int32_t> { static constexpr ClassIdEnum kType = kClassId_Sint32; };
template <> struct DataValueType<uint64_t> { static constexpr ClassIdEnum kType = kClassId_Uint64; };
template <> struct DataValueType<int64_t> { static constexpr ClassIdEnum kType = kClassId_Sint64; };
template <> struct DataValueType<float> { static constexpr ClassIdEnum kType = kClassId_Float32; };
template <> struct DataValueType<double> { static constexpr ClassIdEnum kType = kClassId_Float64; };
template <> struct DataValueType<XtsString> { static constexpr ClassIdEnum kType = kClassId_String; };
template <> struct DataValueType<DataBuffer> { static constexpr ClassIdEnum kType = kClassId_Buffer; };
template <> struct DataValueType<DataVector> { static constexpr ClassIdEnum kType = kClassId_Vector; };

class DataPageImpl : public ObjectImpl {
 public:
  // A page of the form with every field at its initial value. A null form
  // is reported; such a page has no fields.
  explicit DataPageImpl(DataFormImpl* pForm);
  ~DataPageImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataPage; }
  // The revision and the fields, in form order.
  bool Write(StreamImpl& stream) override;
  bool Read(StreamImpl& stream) override;

  DataFormImpl* GetForm() const { return m_Form.Get(); }
  // The form's code: how handlers recognise a page (0 without a form).
  uint32_t GetCode() const;
  // Where a confab target received the page: the device of the link it
  // came on and whether that device was the confab's master then (0 and
  // false for a page made here). Kept in this process only: never written.
  void SetOrigin(uint64_t uDevice, bool bFromMaster) {
    m_uOriginDevice = uDevice;
    m_bOriginMaster = bFromMaster;
  }
  uint64_t GetOriginDevice() const { return m_uOriginDevice; }
  bool IsFromMaster() const { return m_bOriginMaster; }
  uint32_t GetRevision() const { return m_Revision; }
  // True for the page's form code and the codes of the forms it derives from.
  bool IsForm(uint32_t uCode) const;

  template <class T>
  Result Get(uint32_t uCode, T& value) const {
    return GetValue(uCode, DataValueType<T>::kType, &value);
  }
  template <class T>
  Result Set(uint32_t uCode, const T& value) {
    return SetValue(uCode, DataValueType<T>::kType, &value);
  }
  template <class T>
  Result Get(const char* pszName, T& value) const {
    return Get(FieldKey(pszName), value);
  }
  template <class T>
  Result Set(const char* pszName, const T& value) {
    return Set(FieldKey(pszName), value);
  }
  // A DataPage field: the nested page (null allowed).
  Result GetPage(uint32_t uCode, ImplPtr<DataPageImpl>& page) const;
  Result SetPage(uint32_t uCode, DataPageImpl* pPage);
  Result GetPage(const char* pszName, ImplPtr<DataPageImpl>& page) const { return GetPage(FieldKey(pszName), page); }
  Result SetPage(const char* pszName, DataPageImpl* pPage) { return SetPage(FieldKey(pszName), pPage); }

  // For pages the platform code has just built: any failure is reported as
  // "Res == kResult_Success".
  void MustSetUint32(const char* pszName, uint32_t uValue);
  void MustSetUint64(const char* pszName, uint64_t uValue);
  void MustSetFloat32(const char* pszName, float fValue);
  int32_t MustGetSint32(uint32_t uCode) const;

  // Appends the page's dump at the depth (tabs before every line).
  void Dump(XString& out, uint32_t uDepth) const;

 private:
  const DataDescImpl* Find(uint32_t uCode, ClassIdEnum eType, Result& res) const;
  Result GetValue(uint32_t uCode, ClassIdEnum eType, void* pValue) const;
  Result SetValue(uint32_t uCode, ClassIdEnum eType, const void* pValue);

  ImplPtr<DataFormImpl> m_Form;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_Revision = 1;
  uint64_t m_uOriginDevice = 0;
  bool m_bOriginMaster = false;
};

// A page that holds one platform file record. It is a page in every respect
// but its kind, so it never travels as an object on a stream.
class FileDataImpl : public DataPageImpl {
 public:
  using DataPageImpl::DataPageImpl;
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_FileData; }
};

}  // namespace QebPlatform
