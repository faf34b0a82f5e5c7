// One shot test job: a candidate shot and its simulation data, played in
// the job's own AI simulation (job i uses simulation i) until its test is
// complete. The step bound per run is the equipment's simulation updates
// per weapon; a payload that comes into play may lower it.
#pragma once

#include <cstdint>

#include "game/ai/AIShot.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AISimJob.h"

class AIShotMan;

class AIShotTestJob : public AISimJob {
 public:
  explicit AIShotTestJob(AIShotMan* pOwner);
  ~AIShotTestJob() override;

  void Reset() override;
  bool UpdateTest() override;
  int32_t GetMaxUpdates() override { return m_MaxUpdates; }
  // Phases 1 and 2 (lethal results, the choice of the blasted creature).
  bool WaitsForLogicThread() override { return m_SimData.m_Phase == 1 || m_SimData.m_Phase == 2; }

  // Resets the job for a new candidate of the equipment in simulation
  // iSimID, asks the generator for it and takes its first step; true when
  // the test is complete at once (no candidate, or one that needs no
  // simulation).
  bool StartTest(int32_t iEquip, int32_t iSimID);
  // Whether the last start prepared a candidate (false when the generator
  // had none left).
  bool HadCandidate() const { return m_bHadCandidate; }
  // Lowers the step bound to the equipment's simulation updates.
  void LimitUpdates(int32_t iEquip);

  AIShot& GetShot() { return m_Shot; }
  AIShotSimData& GetSimData() { return m_SimData; }
  int32_t GetEquip() const { return m_Equip; }

 private:
  AIShotMan* m_pOwner;
  int32_t m_Equip;
  int32_t m_MaxUpdates = -1;
  bool m_bHadCandidate = false;
  AIShot m_Shot;
  AIShotSimData m_SimData;
};
