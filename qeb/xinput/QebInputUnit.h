// The library unit "QebInput": the input devices and their manager.
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_QebInputUnit;

// Queues the class records of the unit for registration (QebClassManager):
// QebInputDeviceManagerDx, XJoystickDeviceDx, XMouseDeviceDx,
// XKeyboardDeviceDx, QebInputDeviceManager, QebInputDevice, XXInputDevice.
void QebInputRegisterClasses();
