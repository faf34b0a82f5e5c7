// Game task objects created through their class record keep the 0xCD fill
// of their allocation in every byte their constructors do not set, also when
// the class's own constructor is defaulted (snapshots and checksums include
// those bytes).
#include <gtest/gtest.h>

#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class DefaultedTask : public TaskObject {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  DefaultedTask() = default;
  uint8_t m_Block[12];
};

const QebClassInfo s_DefaultedTaskInfo = {
    "DefaultedTask", 0, sizeof(DefaultedTask), nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
QebClass DefaultedTask::c_class(&s_DefaultedTaskInfo, &TaskObject::c_class, &QebCreateTracked<DefaultedTask>,
                                kCategoryEntity, nullptr);

TEST(TaskObjectCreationTest, RecordCreationKeepsTheFillOfADefaultedConstructor) {
  IXUnknown* pUnknown = DefaultedTask::c_class.CreateInstance();
  ASSERT_NE(pUnknown, nullptr);
  QebPtr<IXUnknown> pHold = pUnknown;
  auto* pTask = static_cast<DefaultedTask*>(static_cast<TaskObject::Interface*>(pUnknown));
  for (uint8_t b : pTask->m_Block) EXPECT_EQ(b, 0xCD);
}

}  // namespace
