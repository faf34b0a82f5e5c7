// Class record of entity task classes; see XServiceClass.h.
#pragma once

#include "qeb/xbase/QebClass.h"

// Passes its arguments straight to QebClass, with kCategoryEntity as the default category, and
// makes every instance report the same static c_class from GetClass.
class XEntityClass : public QebClass {
 public:
  static QebClass c_class;

  XEntityClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
               uint32_t uCategory = kCategoryEntity, QebClassInitFunc pfnInitClass = nullptr)
      : QebClass(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass) {}

  QebClass* GetClass() override { return &c_class; }
};
