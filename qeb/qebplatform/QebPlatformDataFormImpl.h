// Data forms: the ordered, typed field lists that lay out data pages.
//
// A form is known by its code, the name hash of its name (the form keeps no
// name), and carries the name of the group its declaration was imported
// under. A derived form starts with its base's very descriptors, at the
// base's offsets, and adds its own behind them. Forms are built when a
// configuration is imported and never change afterwards; they are read from
// any thread.
//
// A declaration is a node of a script data tree: the node's name is the
// form's name, its value (when not empty) names the base form, and each
// child declares a field: the child's name is the field's name and its value
// the type's name ("kClassId_Uint64"; any letter case).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDescImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/xbase/XtsString.h"

namespace QebScript {
class Datum;
}

namespace QebPlatform {

class DataFormImpl : public ObjectImpl {
 public:
  DataFormImpl(uint32_t uCode, const XtsString& group);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataForm; }

  uint32_t GetCode() const { return m_Code; }
  XtsString GetGroup() const { return m_Group; }
  // The bytes of page buffer used (the end of the last field).
  uint32_t GetSize() const { return m_Size; }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Descs.size()); }
  // The descriptor at the index; an index at or beyond the count is
  // reported and gives null.
  DataDescImpl* GetDesc(uint32_t uIndex) const;
  DataFormImpl* GetInherit() const { return m_Inherit.Get(); }

  // The first descriptor with the code (inherited ones first), or null.
  DataDescImpl* Search(uint32_t uCode) const;
  // Appends the descriptor; a duplicate code or an offset below the size
  // used so far is reported and the descriptor is appended all the same.
  void AddDesc(DataDescImpl* DataDesc);
  // A new field of the type at the end of the form.
  void AddField(const char* pszName, ClassIdEnum eType);
  // True when this form or one it derives from has the code.
  bool Inherits(uint32_t uCode) const;

  // A new form (no references yet) from one declaration, under the group,
  // derived from the base when one is given. An unknown type name is
  // reported and gives an object field.
  static DataFormImpl* CreateForm(const char* pszGroup, const QebScript::Datum& declaration, DataFormImpl* pBase);

 private:
  uint32_t m_Code;
  XtsString m_Group;
  std::vector<ImplPtr<DataDescImpl>> m_Descs;
  uint32_t m_Size = 0;
  ImplPtr<DataFormImpl> m_Inherit;
};

}  // namespace QebPlatform
