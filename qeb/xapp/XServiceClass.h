// Class records of task classes.
//
// XServiceClass, XEntityClass and XLogicEntityClass are QebClass records
// whose kind (category) tells the task manager which table a task goes into:
// 10 service, 11 logic entity, 9 entity. The manager reads only the kind, so
// a record of one type may carry another kind (a service-type record of
// kind 9 files its tasks as entities).
//
// Each record type has its own record (category 4, no creation function),
// which its GetClass answers.
#pragma once

#include "qeb/xbase/QebClass.h"

class XServiceClass : public QebClass {
 public:
  // The record of the record type XServiceClass.
  static QebClass c_class;

  XServiceClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                uint32_t uCategory = kCategoryService, QebClassInitFunc pfnInitClass = nullptr)
      : QebClass(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass) {}

  QebClass* GetClass() override { return &c_class; }
};
