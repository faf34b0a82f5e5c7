// The job that runs one creature's movement step: a member of the creature,
// never deleted on its own. Run sets round-to-nearest on the thread that
// runs it (precision control has no meaning on SSE) and then the step with
// the tick time stored in the job.
#pragma once

#include "qeb/xbase/XTTask.h"

class Zarn;

class ZarnEntityJob : public XTTask {
 public:
  explicit ZarnEntityJob(Zarn* pOwner) : m_pOwner(pOwner), m_fTime(0.0f) {}
  ~ZarnEntityJob() override = default;
  void Run() override;
  void SetTime(float fTime) { m_fTime = fTime; }
  float GetTime() const { return m_fTime; }

 private:
  Zarn* const m_pOwner;
  float m_fTime;
};
