/*
 * Turns a hat angle into one of eight directions and fills the input messages that carry arrays,
 * copying each element so that the caller's arrays need not outlive the constructor.
 */
#include "qeb/xapp/InputMessages.h"

uint32_t JoystickPovMessage::GetDirection() const {
  if (m_fValue < 0.0f) return 0;
  // Sector boundaries at odd multiples of pi/8.
  constexpr float kPiOver8 = 0.39269908f;
  uint32_t uDirection = 1;
  // The last boundary reached wins: 1.6 passes pi/8 and 3 pi/8 but not 5 pi/8, which gives 3.
  for (uint32_t i = 1; i <= 7; ++i)
    if (m_fValue >= static_cast<float>(2 * i - 1) * kPiOver8) uDirection = i + 1;
  // The last half sector before a full turn is up again: 6.0 leaves the loop as 8 and becomes 1.
  if (m_fValue >= 15.0f * kPiOver8) uDirection = 1;
  return uDirection;
}

TouchPadMessage::TouchPadMessage(const uint32_t aWords[2], const int16_t aShorts[6], uint8_t uByte)
    : Message(kMsgTouchPad), m_uByte(uByte) {
  for (int i = 0; i < 2; ++i) m_aWords[i] = aWords[i];
  for (int i = 0; i < 6; ++i) m_aShorts[i] = aShorts[i];
}

GestureIndexMessage::GestureIndexMessage(const uint32_t aWords[3]) : Message(kMsgGestureIndex) {
  for (int i = 0; i < 3; ++i) m_aWords[i] = aWords[i];
}

PointerEventMessage::PointerEventMessage(const float aValues[4], uint32_t uWord)
    : Message(kMsgPointerEvent), m_uWord(uWord) {
  for (int i = 0; i < 4; ++i) m_aValues[i] = aValues[i];
}

AccelerometerEventMessage::AccelerometerEventMessage(const float aValues[3], uint8_t uByte0, uint8_t uByte1)
    : Message(kMsgAccelerometerEvent) {
  for (int i = 0; i < 3; ++i) m_aValues[i] = aValues[i];
  m_aBytes[0] = uByte0;
  m_aBytes[1] = uByte1;
}
