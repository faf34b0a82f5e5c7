/*
 * Defines the unit that the sound classes' info records point to, and registers four classes with
 * the class manager, which XListener relies on when it creates objects by class id.
 */
#include "qeb/xsound/XSoundUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XListener.h"
#include "qeb/xsound/XMusicInstance.h"
#include "qeb/xsound/XSoundInstance.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XSoundUnit, "XSound", UNITID_XSound, 1);

void QebAudioRegisterClasses() {
  QebClassManager::RegisterClass(&XSoundInstance::c_class);
  QebClassManager::RegisterClass(&XListener::c_class);
  QebClassManager::RegisterClass(&XAudioManager::c_class);
  QebClassManager::RegisterClass(&XMusicInstance::c_class);
}
