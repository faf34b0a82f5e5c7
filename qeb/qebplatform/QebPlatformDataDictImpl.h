// The data dictionary: the registry of every data form of a platform
// session, filled from "data_forms" blocks of configuration trees.
//
// Forms are found by code (the name hash; the dictionary keeps no names);
// lookups find the earliest registered form of a code. Each form remembers
// the group its block was imported under, so a group's forms can be removed
// together.
//
// Threads: imports and removals run on the thread that opens and closes
// method objects, while the pump thread and the threads reading peer
// packets look forms up. Lookups take the dictionary's lock shared, imports
// and removals take it exclusively, and a lookup hands out a counted
// reference, so a form removed meanwhile stays alive for its user.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebScript {
class Datum;
}

namespace QebPlatform {

class DataDictImpl : public ObjectImpl {
 public:
  DataDictImpl() = default;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataDict; }

  // The first form with the code, or null.
  ImplPtr<DataFormImpl> SearchForm(uint32_t uCode) const;
  // The code of the form registered under the name's hash; 0 when none.
  uint32_t FindFormCode(const char* pszName) const;
  // As FindFormCode; a missing form is reported ("Code != 0").
  uint32_t GetFormCode(const char* pszName) const;
  // As SearchForm; a missing form is reported ("Form != 0").
  ImplPtr<DataFormImpl> GetForm(uint32_t uCode) const;

  // Appends the form; a code already registered is reported and the form is
  // appended behind the first all the same.
  void InsertForm(DataFormImpl* DataForm);
  // One declaration, or every declaration of a "data_forms" block in order,
  // registered under the group. A declaration's value names its base form,
  // which must be registered before it (an earlier block or an earlier
  // declaration of the same block); a missing base is reported and the form
  // is built without one.
  void ImportForm(const char* pszGroup, const QebScript::Datum& declaration);
  void ImportForms(const char* pszGroup, const QebScript::Datum& block);
  // Removes the first form of the name's code (nothing when none). The last
  // form takes the removed one's place.
  void RemoveForm(const char* pszName);
  // Removes every form whose group is the name (exact comparison).
  void RemoveForms(const char* pszGroup);

  uint32_t GetCount() const;

 private:
  DataFormImpl* SearchLocked(uint32_t uCode) const;
  void ImportLocked(const char* pszGroup, const QebScript::Datum& declaration);
  void InsertLocked(DataFormImpl* DataForm);
  void RemoveAtLocked(size_t uIndex);

  mutable std::shared_mutex m_Lock;
  std::vector<ImplPtr<DataFormImpl>> m_Forms;
};

}  // namespace QebPlatform
