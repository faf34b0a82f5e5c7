// One move test of the movement planner: from a node, with a move kind, a
// phantom copy of the acting creature (and its vehicle) is driven with the
// move's input in the job's own AI simulation, stepped at 1/60 s until it
// comes to rest somewhere new, fails or runs out of time. The result says
// where it ended and what happened on the way.
#pragma once

#include <cstdint>

#include "game/ai/AINodeMan.h"
#include "game/ai/AISimJob.h"
#include "game/gadgets/BaseGadget.h"

class MobileVehicle;

struct AINodeTestResult {
  float m_Time;
  float m_StartX, m_StartY;
  float m_PrevX, m_PrevY;
  float m_X, m_Y;
  uint8_t m_ParachuteOpened;
  uint32_t m_CollectedFlags;
  int32_t m_HeldEquip;
  int32_t m_HazardFlags;  // 1 ended under water, 4 fell
  uint8_t m_Success;
  uint8_t m_Consumed;
  int32_t m_StartVehicle;
  int32_t m_Vehicle;
  float m_VehicleAngle;
  int32_t m_EnterableVehicle;
  int32_t m_InputVehicle;
  float m_GlideDistance;
  float m_GlideStartX;
  float m_LeaveGroundTime;
  float m_InputStartTime;
  float m_InputEndTime;
  AINodeSlamTarget m_SlamTargets[4];
  uint8_t m_HeliGunClear;
  float m_PrevFlightVector[2];
  float m_SteeringDirection[2];
  float m_EndVelocity[2];
  int32_t m_Facing;
  void Reset();
};

class AINodeSearchJob : public AISimJob {
 public:
  AINodeSearchJob();
  ~AINodeSearchJob() override;

  void Reset() override;
  bool UpdateTest() override { return StepNodeTest(); }
  // 10 steps a run on foot, 1 while the test drives a vehicle.
  int32_t GetMaxUpdates() override { return m_Result.m_InputVehicle == -1 ? 10 : 1; }

  // True when the test is skipped and the job stays free.
  bool StartNodeTest(int32_t iSimID, int32_t iNode, int32_t iKind);
  // One step; true when the test is over.
  bool StepNodeTest();

  int32_t GetNode() const { return m_Node; }
  int32_t GetKind() const { return m_Kind; }
  AINodeTestResult& GetResult() { return m_Result; }
  const AINodeTestResult& GetResult() const { return m_Result; }
  uint32_t GetStepCount() const { return m_StepCount; }
  // A parachute opened in the job's simulation (the watcher's flag 0).
  void NotifyGadgetEvent(int32_t iFlag) {
    if (iFlag >= 0 && iFlag < 3) m_WatcherFlags[iFlag] = 1;
  }

 private:
  bool StepJumpKinds(Zarn* pZarn, MobileVehicle* pMobile, bool bNearStart, bool bAirborne, bool bJumping,
                     bool& bArrived);
  bool StepFlightKinds(Zarn* pZarn, bool bNearStart, bool& bArrived);
  // A mech's jump or flight crossing the slam edge of its targets.
  void CheckSlamTargets(Zarn* pZarn);

 public:
  // Whether a helicopter at (x, y) has the gun's whole spread box free of
  // land.
  static bool IsHeliGunBoxClear(float x, float y);
  // Marks the slam targets (in order, up to the first empty or already hit
  // one) whose slam edge the creature crossed between prevX and x while
  // not below them: each target's position and width, the creature's
  // half-extent padding the edge. Answers the first marked index (-1 none)
  // and the last in iLast.
  static int32_t MarkSlamHits(AINodeSlamTarget (&targets)[4], const float (&afTargetX)[4],
                              const float (&afTargetY)[4], const float (&afTargetWidth)[4], float fPrevX, float fX,
                              float fY, float fExtentX, float fTime, int32_t& iLast);

 private:

  // Told by the gadget of the job's simulation when it deploys (the
  // parachute opening) and when it completes.
  class Watcher : public GadgetWatcher {
   public:
    explicit Watcher(AINodeSearchJob* pOwner) : m_pOwner(pOwner) {}
    void OnDeployed() override { m_pOwner->NotifyGadgetEvent(0); }
    void OnCompleted() override { m_pOwner->NotifyGadgetEvent(1); }

   private:
    AINodeSearchJob* m_pOwner;
  };
  Watcher m_Watcher{this};
  uint8_t m_WatcherFlags[3] = {0, 0, 0};
  int32_t m_Node = AINodeMan::kInvalidAINodeID;
  int32_t m_Kind = AINodeMan::kKind_None;
  AINodeTestResult m_Result;
  uint32_t m_StillSteps = 0;
  uint32_t m_StepCount = 0;
};
