// Shared records of the input device layer: device and control kinds, the
// device event passed to device callbacks, the control binding passed to
// control callbacks, and the class and interface ids of the unit.
//
// Device numbering (device index in events): keyboard 0, mouse 1, joysticks
// 2, 3, ... in enumeration order, then the four pad slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IQebInputDevice;

// Device kinds (IQebInputDevice::GetDeviceKind).
enum QebInputDeviceKind : uint32_t {
  kInputDeviceKeyboard = 0,
  kInputDeviceMouse = 1,
  kInputDeviceGameController = 2,
  kInputDeviceGeneric = 5,  // the default device; in look-ups: an index into the whole list
};

// Control kinds; device events also use the absolute pointer and the status.
enum QebInputControlKind : uint32_t {
  kInputControlButton = 0,
  kInputControlAxis = 1,
  kInputControlRelativeAxis = 2,
  kInputControlHat = 3,
  kInputEventPointer = 4,
  kInputEventTouchPad = 6,
  kInputEventGesture = 7,
  kInputEventStatus = 8,
};

// Device status codes (events of type kInputEventStatus).
enum QebInputDeviceStatus : uint32_t {
  kInputStatusReady = 0,
  kInputStatusLost = 1,
  kInputStatusDisconnected = 2,
};

// Owners of a device.
inline constexpr int32_t kInputOwnerNobody = -1;
inline constexpr int32_t kInputOwnerBlocked = -2;

// The value word of an event or a binding: a button byte, an axis or hat
// float, or a relative-axis count.
union QebInputValue {
  uint8_t bValue;
  float fValue;
  int32_t iValue;
  uint32_t uWord;
};
static_assert(sizeof(QebInputValue) == 4);

// What a device tells its device callbacks.
struct DeviceEvent {
  uint32_t uDeviceKind = 0;
  uint32_t uType = 0;  // a control kind, or 4, 6, 7, 8
  uint32_t uDeviceIndex = 0;
  uint32_t uCode = 0;             // control number, or the status for type 8
  QebInputValue value{};          // type 4: the x position
  uint32_t uExtra = 0xFFFFFFFFu;  // status events of controllers: extra word
  float fY = 0.0f;                // type 4: the y position
  // Controller-specific payloads (types 6 and 7).
  uint32_t aWords[3] = {0, 0, 0};
  int16_t aShorts[6] = {0, 0, 0, 0, 0, 0};
  uint8_t uByte = 0;
};

// A control registration's record, handed back to the callback with the
// value written by the device before each call.
struct ControlBinding {
  uint32_t uDeviceKind;
  uint32_t uControlKind;
  uint32_t uDeviceNumber;  // controller number for kind 2, 0 for keyboard and mouse
  uint32_t uControlNumber;
  QebInputValue value;
  uint8_t aUserData[24];  // the caller's, carried unchanged
};
static_assert(sizeof(ControlBinding) == 44, "a binding is 44 bytes");
static_assert(offsetof(ControlBinding, value) == 16 && offsetof(ControlBinding, aUserData) == 20);

using QebControlCallback = void (*)(IQebInputDevice* pDevice, ControlBinding* pBinding);
using QebDeviceCallback = void (*)(IQebInputDevice* pDevice, const DeviceEvent* pEvent);

struct ControlRegistration {
  QebControlCallback pfnCallback;
  ControlBinding binding;
};

// Two registrations are the same when callback, device kind, control kind,
// device number and control number agree.
inline bool QebSameRegistration(QebControlCallback pfnA, const ControlBinding& a, QebControlCallback pfnB,
                                const ControlBinding& b) {
  return pfnA == pfnB && a.uDeviceKind == b.uDeviceKind && a.uControlKind == b.uControlKind &&
         a.uDeviceNumber == b.uDeviceNumber && a.uControlNumber == b.uControlNumber;
}

// Class ids.
inline constexpr GUID CLSID_QebInputDeviceManagerDx = {
    0x6A560EEB, 0x08AC, 0x41E5, {0x81, 0x6F, 0x90, 0x87, 0xAB, 0xF7, 0xA7, 0x64}};
inline constexpr GUID CLSID_QebInputDeviceManager = {
    0xDF0B6ECB, 0xC560, 0x49A4, {0x88, 0xC9, 0x68, 0xE4, 0xC5, 0x20, 0xF2, 0xA2}};
inline constexpr GUID CLSID_QebInputDevice = {
    0x44C18B1F, 0x9378, 0x4F41, {0x8E, 0xC4, 0x42, 0x6B, 0x8B, 0xD1, 0x7A, 0xC0}};
inline constexpr GUID CLSID_XKeyboardDeviceDx = {
    0xD2ECE927, 0xCDB0, 0x4455, {0xA5, 0xCE, 0xF6, 0x90, 0xFA, 0xC9, 0xF4, 0x53}};
inline constexpr GUID CLSID_XMouseDeviceDx = {
    0x1CFDD8E2, 0x80C8, 0x429F, {0x9B, 0xCD, 0xBD, 0xFC, 0x66, 0xC7, 0x1C, 0x99}};
inline constexpr GUID CLSID_XJoystickDeviceDx = {
    0x80699025, 0x5511, 0x4BBD, {0xBE, 0xDD, 0x91, 0x1E, 0xF0, 0x9A, 0x1A, 0x33}};
inline constexpr GUID CLSID_XXInputDevice = {
    0x3F824AB7, 0x8549, 0x4B13, {0xB1, 0x10, 0xE5, 0xFE, 0xF4, 0x97, 0x32, 0x9C}};
// The library unit "QebInput".
inline constexpr GUID UNITID_QebInput = {
    0x6CC0CA99, 0x1406, 0x4986, {0x9A, 0xA2, 0x56, 0xDC, 0x5E, 0x79, 0xFA, 0x87}};

// Interface ids.
inline constexpr GUID IID_IQebInputDevice = {
    0xB66310B0, 0x821E, 0x44B4, {0xB6, 0xB4, 0x32, 0x27, 0x04, 0x12, 0xA4, 0x5A}};
inline constexpr GUID IID_IQebInputDeviceManager = {
    0xAAB91E78, 0x34CD, 0x4F80, {0xA1, 0x23, 0xF1, 0xB2, 0x14, 0xA2, 0xF5, 0x67}};
