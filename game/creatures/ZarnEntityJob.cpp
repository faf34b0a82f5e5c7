/*
 * Runs the owning creature's step under a rounding mode set first, so the step's arithmetic does
 * not depend on what the thread did before.
 */
#include "game/creatures/ZarnEntityJob.h"

#include "game/creatures/Zarn.h"
#include "sys/base/SysThread.h"

void ZarnEntityJob::Run() {
  sys::SetFloatRoundToNearest();
  m_pOwner->JobStep(m_fTime);
}
