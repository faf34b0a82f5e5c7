// Messages between engine tasks.
//
// A message is a small object with a 16-bit id, subclassed per kind. Every
// message is carved out of the task manager's per-frame message pool and is
// never deleted: `new TaskDeathMessage` takes a pool block, and the ring
// wraps over it later. Messages are delivered synchronously through the
// receiver's OnMessage, at once or at the next frame's delivery step.
//
// The original records were laid out for 4-byte pointers; here every message
// is sized by sizeof and aligned to 8 bytes by the pool.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixed message ids shared by the engine and the game.
enum : uint16_t {
  kMsgTaskBirth = 64,
  kMsgTaskCheck = 65,
  kMsgTaskDeath = 66,

  kMsgWindowClosed = 256,
  kMsgWindowShown = 257,
  kMsgWindowHidden = 258,
  kMsgWindowDeactivated = 259,
  kMsgWindowActivated = 260,
  kMsgAppWindowed = 261,
  kMsgAppFullScreen = 262,
  kMsgAltF4 = 512,
  kMsgAltEnter = 513,

  kMsgKeyboard = 4096,
  kMsgStatusKeyboard = 4098,
  kMsgStatusGameController = 4099,
  kMsgStatusMouse = 4100,
  kMsgJoystickButton = 4101,
  kMsgJoystickAxis = 4102,
  kMsgMouseEvent = 4103,
  kMsgJoystickPov = 4105,
  kMsgTouchPad = 4106,
  kMsgGestureIndex = 4107,
  kMsgPointerEvent = 4108,
  kMsgAccelerometerEvent = 4109,

  // Ids registered by name carry this bit; the low 15 bits index the name
  // table of the message registration service.
  kMsgBaseUser = 0x8000,
};

class Message {
 public:
  explicit Message(uint16_t uId) : m_uId(uId) {}
  virtual ~Message() = default;

  // False for every message class of the engine; the registration service
  // delivers a registered message to its interests only while it is false.
  virtual bool IsConsumed() const { return false; }

  uint16_t GetId() const { return m_uId; }
  // The id read as the message's type word (the application's dispatch).
  uint32_t GetType() const { return m_uId; }

  // Every message lives in the message pool. There is no delete: a message
  // is never freed one by one (the operator exists only for the language).
  static void* operator new(size_t uSize);
  static void operator delete(void*) noexcept {}
  static void* operator new[](size_t) = delete;

 protected:
  Message(const Message&) = default;
  Message& operator=(const Message&) = default;

 private:
  uint16_t m_uId;
};

// Sent by the task manager when a task is added; the receiver takes the task
// id with bit 31 cleared.
class TaskBirthMessage : public Message {
 public:
  explicit TaskBirthMessage(uint32_t uTaskId) : Message(kMsgTaskBirth), m_uTaskId(uTaskId) {}
  uint32_t GetTaskID() const { return m_uTaskId; }

 private:
  uint32_t m_uTaskId;
};

// Asks a task to confirm its id: the receiver asserts that the id is its own
// and sets the acknowledged byte.
class TaskCheckMessage : public Message {
 public:
  explicit TaskCheckMessage(uint32_t uTaskId) : Message(kMsgTaskCheck), m_uTaskId(uTaskId) {}
  uint32_t GetTaskID() const { return m_uTaskId; }
  bool IsAcknowledged() const { return m_bAcknowledged != 0; }
  void Acknowledge() { m_bAcknowledged = 1; }

 private:
  uint32_t m_uTaskId;
  uint8_t m_bAcknowledged = 0;
};

// Sent by the task manager when a task is removed; the receiver's id becomes
// invalid.
class TaskDeathMessage : public Message {
 public:
  TaskDeathMessage() : Message(kMsgTaskDeath) {}
};

static_assert(alignof(Message) <= 8, "the message pool aligns messages to 8 bytes");
static_assert(sizeof(TaskBirthMessage) % 4 == 0 && sizeof(TaskDeathMessage) % 4 == 0);
