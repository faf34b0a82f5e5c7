// The messages of the input service (ids 4096 to 4109). Each is taken from
// the message pool and handed synchronously to the service's listeners.
#pragma once

#include <cstdint>

#include "qeb/xapp/Message.h"

// A key went down or up; the key code is the engine's key numbering.
class KeyboardMessage : public Message {
 public:
  KeyboardMessage(uint32_t uKeyCode, bool bPressed)
      : Message(kMsgKeyboard), m_uKeyCode(uKeyCode), m_bPressed(bPressed ? 1 : 0) {}
  uint32_t GetKeyCode() const { return m_uKeyCode; }
  bool IsPressed() const { return m_bPressed != 0; }

  uint32_t m_uKeyCode;
  uint8_t m_bPressed;
};

// A device's status: id 4098 keyboard, 4099 game controller, 4100 mouse.
// Status 0 ready, 2 not ready, or the device's own code.
class StatusMessage : public Message {
 public:
  StatusMessage(uint16_t uId, uint32_t uDeviceIndex, uint32_t uStatus, uint32_t uExtra)
      : Message(uId), m_uDeviceIndex(uDeviceIndex), m_uStatus(uStatus), m_uExtra(uExtra) {}

  uint32_t m_uDeviceIndex;
  uint32_t m_uStatus;
  uint32_t m_uExtra;  // 0xFFFFFFFF unless a controller supplies it
};

class JoystickButtonMessage : public Message {
 public:
  JoystickButtonMessage(uint32_t uButton, uint8_t uDeviceIndex, bool bPressed)
      : Message(kMsgJoystickButton),
        m_uButton(uButton),
        m_uDeviceIndex(uDeviceIndex),
        m_bPressed(bPressed ? 1 : 0) {}

  uint32_t m_uButton;
  uint8_t m_uDeviceIndex;
  uint8_t m_bPressed;
};

// An axis value after the service's dead zone.
class JoystickAxisMessage : public Message {
 public:
  JoystickAxisMessage(uint32_t uAxis, uint8_t uDeviceIndex, float fValue)
      : Message(kMsgJoystickAxis), m_uAxis(uAxis), m_uDeviceIndex(uDeviceIndex), m_fValue(fValue) {}

  uint32_t m_uAxis;
  uint8_t m_uDeviceIndex;
  float m_fValue;
};

class MouseEventMessage : public Message {
 public:
  // Events.
  static constexpr uint32_t kMove = 0;
  static constexpr uint32_t kButtonDown = 2;
  static constexpr uint32_t kButtonUp = 3;
  static constexpr uint32_t kWheel = 4;
  static constexpr uint32_t kAbsolutePosition = 5;
  // The code of events that are not button events.
  static constexpr uint32_t kNoButton = 8;

  MouseEventMessage(uint32_t uEvent, uint32_t uCode, int16_t iDeltaX, int16_t iDeltaY, uint8_t uFlag,
                    float fCursorX, float fCursorY, float fWheel)
      : Message(kMsgMouseEvent),
        m_uEvent(uEvent),
        m_uCode(uCode),
        m_iDeltaX(iDeltaX),
        m_iDeltaY(iDeltaY),
        m_uFlag(uFlag),
        m_fCursorX(fCursorX),
        m_fCursorY(fCursorY),
        m_fWheel(fWheel) {}

  uint32_t m_uEvent;
  uint32_t m_uCode;
  int16_t m_iDeltaX;
  int16_t m_iDeltaY;
  uint8_t m_uFlag;
  float m_fCursorX;
  float m_fCursorY;
  float m_fWheel;
};

// A hat's angle in radians (negative when centred).
class JoystickPovMessage : public Message {
 public:
  JoystickPovMessage(uint32_t uHat, uint8_t uDeviceIndex, float fValue)
      : Message(kMsgJoystickPov), m_uHat(uHat), m_uDeviceIndex(uDeviceIndex), m_fValue(fValue) {}

  // 0 when centred; else the 45-degree sector whose centre is nearest:
  // 1 up, 2 up-right, 3 right, ... 8 up-left.
  uint32_t GetDirection() const;

  uint32_t m_uHat;
  uint8_t m_uDeviceIndex;
  float m_fValue;
};

class TouchPadMessage : public Message {
 public:
  TouchPadMessage(const uint32_t aWords[2], const int16_t aShorts[6], uint8_t uByte);

  uint32_t m_aWords[2];
  int16_t m_aShorts[6];
  uint8_t m_uByte;
};

class GestureIndexMessage : public Message {
 public:
  explicit GestureIndexMessage(const uint32_t aWords[3]);

  uint32_t m_aWords[3];
};

class PointerEventMessage : public Message {
 public:
  PointerEventMessage(const float aValues[4], uint32_t uWord);

  float m_aValues[4];
  uint32_t m_uWord;
};

class AccelerometerEventMessage : public Message {
 public:
  AccelerometerEventMessage(const float aValues[3], uint8_t uByte0, uint8_t uByte1);

  float m_aValues[3];
  uint8_t m_aBytes[2];
};
