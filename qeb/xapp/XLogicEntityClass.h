// Class record of logic-entity task classes; see XServiceClass.h.
#pragma once

#include "qeb/xbase/QebClass.h"

// Works as a QebClass whose category defaults to kCategoryLogicEntity; GetClass returns the shared
// c_class, which is a plain QebClass and not an XLogicEntityClass.
class XLogicEntityClass : public QebClass {
 public:
  static QebClass c_class;

  XLogicEntityClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                    uint32_t uCategory = kCategoryLogicEntity, QebClassInitFunc pfnInitClass = nullptr)
      : QebClass(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass) {}

  QebClass* GetClass() override { return &c_class; }
};
