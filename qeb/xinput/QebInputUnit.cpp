/*
 * Defines the unit object g_QebInputUnit, which the class info records of the unit point to, and
 * passes the static class record of each device and manager class to QebClassManager.
 */
#include "qeb/xinput/QebInputUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xinput/QebInputDevice.h"
#include "qeb/xinput/QebInputDeviceManager.h"
#include "qeb/xinput/QebInputDeviceManagerDx.h"
#include "qeb/xinput/XJoystickDeviceDx.h"
#include "qeb/xinput/XKeyboardDeviceDx.h"
#include "qeb/xinput/XMouseDeviceDx.h"
#include "qeb/xinput/XXInputDevice.h"

QEB_DEFINE_AUTOINIT_UNIT(g_QebInputUnit, "QebInput", UNITID_QebInput, 1);

// The addresses of the records are passed, which works because each c_class is a static member.
void QebInputRegisterClasses() {
  QebClassManager::RegisterClass(&QebInputDeviceManagerDx::c_class);
  QebClassManager::RegisterClass(&XJoystickDeviceDx::c_class);
  QebClassManager::RegisterClass(&XMouseDeviceDx::c_class);
  QebClassManager::RegisterClass(&XKeyboardDeviceDx::c_class);
  QebClassManager::RegisterClass(&QebInputDeviceManager::c_class);
  QebClassManager::RegisterClass(&QebInputDevice::c_class);
  QebClassManager::RegisterClass(&XXInputDevice::c_class);
}
