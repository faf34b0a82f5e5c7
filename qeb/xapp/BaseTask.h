// Tasks: everything the engine task manager keeps in its task tree.
//
// A task is an engine object with two kinds of update and a message slot.
// The task manager calls LogicalUpdate at fixed 1/60 s logic ticks (the
// result is the delay until the next call) and GraphicalUpdate once per frame
// (0 = again next frame). Its category (service, logic entity, entity) comes
// from the kind of its class record: an XServiceClass, XLogicEntityClass or
// XEntityClass record (see XServiceClass.h).
//
// A task has no id until the task manager adds it (TaskBirthMessage) and
// loses it when it is removed (TaskDeathMessage). Destroying a task that
// still has an id reports "m_TaskId == (uint32)kTaskIdInvalid".
//
// A task is also a publisher of messages: subscribers link TaskListener
// records into its list, and NotifyListeners calls each of them.
#pragma once

#include <cfloat>
#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class Message;
class BaseTask;

// Task ids: bits 0..11 the slot, bits 12..30 a generation, bit 31 clear.
using TaskId = uint32_t;
inline constexpr TaskId kTaskIdInvalid = 0xFFFFFFFFu;
inline constexpr TaskId kRootTaskId = 0xBABE000u;

// A subscriber's callback: the adjusted receiver pointer and the message; a
// negative result stops the walk over the listeners.
using TaskListenerCallback = HRESULT (*)(void* pReceiver, Message* pMsg);

// A subscription, owned by the subscriber and linked into the publisher
// task's list. Destroying a connected record disconnects it.
struct TaskListener {
  TaskListener() = default;
  ~TaskListener();
  TaskListener(const TaskListener&) = delete;
  TaskListener& operator=(const TaskListener&) = delete;

  bool IsConnected() const { return m_pPublisher != nullptr; }

  TaskListener* m_pNext = nullptr;
  TaskListener* m_pPrev = nullptr;
  BaseTask* m_pPublisher = nullptr;  // null when not connected
  void* m_pReceiver = nullptr;
  uint32_t m_uValue = 0;  // kept for the subscriber
  TaskListenerCallback m_pfnCallback = nullptr;
  intptr_t m_iReceiverAdjustment = 0;  // added to the receiver before the call
};

class BaseTask : public QebObject<IXSerializable, QEB::OnHeap> {
  QEB_DECLARE_CLASS(BaseTask)
  QEB_BEGIN_INTERFACE_MAP(BaseTask)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXSerializable)
  QEB_END_INTERFACE_MAP()

 public:
  // Update results.
  static constexpr float kUpdateNextFrame = 0.0f;  // graphical: again next frame
  static constexpr float kUpdateNever = FLT_MAX;   // no further update of that kind
  // The logic tick, 1/60 s (bits 0x3C888889).
  static constexpr float kLogicUpdateDelay = 1.0f / 60.0f;

  // Update flags (GetUpdateFlags), read once when the task is added.
  static constexpr uint32_t kWantsLogicalUpdates = 1;
  static constexpr uint32_t kWantsGraphicalUpdates = 2;

  BaseTask();
  ~BaseTask() override;

  // Plain tasks are not serialisable: E_NOTIMPL.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;

  // The combined update; the task manager never calls it. kUpdateNever.
  virtual float Update(float fTime);
  // Called at the task's due time on the logic thread; returns the delay to
  // the next call (never 0), or kUpdateNever.
  virtual float LogicalUpdate(float fTime);
  // Called once per frame on the main thread; kUpdateNextFrame or
  // kUpdateNever.
  virtual float GraphicalUpdate(float fTime);
  // Bit 0 logical updates, bit 1 graphical updates. 1 here.
  virtual uint32_t GetUpdateFlags();
  // Handles the lifecycle messages (birth 64, check 65, death 66) and
  // ignores the rest; returns 0. Overrides pass on what they do not consume.
  virtual HRESULT OnMessage(Message* pMsg);

  TaskId GetTaskId() const { return m_TaskId; }
  uint32_t GetCreationSerial() const { return m_uCreationSerial; }
  float GetInterval() const { return m_fInterval; }
  void SetInterval(float fInterval) { m_fInterval = fInterval; }

  // -- Listeners (this task is the publisher) --------------------------------
  // Links the record at the head of the list. The record must be free
  // (reports "m_pNext == 0 && m_pPrev == 0"). A null callback means the
  // receiver is a task whose OnMessage is called (adjustment 0).
  void AddListener(void* pReceiver, TaskListener* pRecord, uint32_t uValue, TaskListenerCallback pfnCallback,
                   intptr_t iAdjustment);
  void AddListener(BaseTask* pReceiver, TaskListener* pRecord, uint32_t uValue) {
    AddListener(pReceiver, pRecord, uValue, nullptr, 0);
  }
  // Unlinks the record from its publisher when connected and clears it.
  static void RemoveListener(TaskListener* pRecord);
  // Calls every listener from the head on, stopping at the first negative
  // result; returns the last result (0 for no listener).
  HRESULT NotifyListeners(Message* pMsg);
  TaskListener* GetFirstListener() const { return m_pListeners; }

  // -- Task-manager shortcuts with this task's id -----------------------------
  void RemoveTask();
  HRESULT SendMessageToParent(Message* pMsg);
  HRESULT SendMessageToChildren(Message* pMsg);
  HRESULT SendMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren = false);
  HRESULT SendMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived = false);
  // Deferred posts: each reports "0" (their use is discouraged) and posts.
  HRESULT PostMessageToClass(Message* pMsg, QebClass* pClass, bool bIncludeDerived = false);
  HRESULT PostMessageToParent(Message* pMsg);
  HRESULT PostMessageToTask(Message* pMsg, TaskId id, bool bIncludeChildren = false);

  // The engine-wide creation counter restarts (the task manager does it when
  // it is initialised).
  static void ResetCreationSerial();

 protected:
  TaskId m_TaskId = kTaskIdInvalid;
  uint32_t m_uCreationSerial;
  float m_fInterval = kLogicUpdateDelay;
  TaskListener* m_pListeners = nullptr;
};
