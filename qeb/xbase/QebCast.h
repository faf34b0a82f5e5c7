// QebCast<T>(object): the checked downcast of the engine.
//
// Null gives null. Otherwise the object's class record is compared with
// T's (T::c_class) and the base-class chain is walked; when the object is not
// of kind T the check "pObj->GetClass()->IsKindOf(&T::c_class)" is reported.
// In every case the object pointer itself is handed back: the cast never
// gives null for a non-null object, so callers that need a guarantee test
// IsKindOf themselves.
#pragma once

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"

template <class T, class U>
T* QebCast(U* pObj) {
  if (pObj == nullptr) return nullptr;
  QebClass* pClass = pObj->GetClass();
  if (pClass != nullptr && pClass->IsKindOf(&T::c_class)) return static_cast<T*>(pObj);
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pObj->GetClass()->IsKindOf(&T::c_class)");
  // Not a T: the same address, without claiming a T is there.
  return reinterpret_cast<T*>(pObj);
}
