// The AI's hands on the live creature: a synthetic input source "AI" whose
// actions are the input system's channels, bound into every computer
// team's user for the eleven channels a player moves, aims and fires with.
// The turn's commands press and release them; PushInput makes the team's
// user take the values within the same tick.
//
// The team's user hands the changes of those channels to the match's
// logical input tree as every user does (UserMan), so the creature reads
// them as it reads a human player's keys.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"

class InputSource;
class Zarn;
struct AINodeSlamTarget;
struct AINodeTestResult;
struct AIShotSimData;

class AIZarnMan {
 public:
  enum Input : int32_t {
    kInput_MoveLeft = 0,
    kInput_MoveRight = 1,
    kInput_MoveOrAimUp = 2,
    kInput_MoveOrAimDown = 3,
    kInput_FireWeapon = 4,
    kInput_JumpUp = 5,
    kInput_JumpForward = 6,
    kInput_FuseNext = 7,
    kInput_Cancel = 8,
    kInput_TargetSelect = 9,
    kInput_ZarnEnterExitVehicle = 10,
    kNumInputs = 11,
  };
  // The movement kinds whose steering PressDirection knows (the node kinds
  // of the movement planner).
  enum DirectionKind : int32_t {
    kDirection_None = 0,
    kDirection_CruiseLeft,
    kDirection_CruiseRight,
    kDirection_FlyStart,
    kDirection_FlyUp,
    kDirection_FlyUpBack,
    kDirection_FlyUpOn,
    kDirection_FlyBack,
    kDirection_FlyOn,
    kDirection_FlyDown,
    kDirection_FlyLand,
  };

  AIZarnMan();
  ~AIZarnMan();
  static AIZarnMan* GetInstance() { return c_pTheInstance; }

  // Builds the source and binds the computer teams' users to it.
  void Initialize();
  // The input system's channel of an input (0 after a report for any
  // other number).
  uint32_t GetChannel(int32_t iInput) const;
  float GetInputValue(int32_t iInput) const;
  void SetInputValue(int32_t iInput, float fValue);
  void ReleaseAllInputs();
  void PressDirection(int32_t iKind);
  void PushInput();
  InputSource* GetSource() const { return m_pSource; }

  // --- movement tests in an AI simulation (never the live creature) ---
  // Starts a move of the node kind from a node in the simulation; true when
  // the test cannot start.
  static bool StartInputTest(int32_t iSimID, int32_t iNode, int32_t iKind, AINodeTestResult& result);
  // One simulation step; the result's time grows by 1/60 s.
  static void StepInputTest(int32_t iSimID, AINodeTestResult& result);
  static void ReleaseTestInputs(int32_t iSimID, AINodeTestResult& result);
  // The in-air steering of a jump, flip or glide; false when declined.
  static bool ApplyAirInput(int32_t iSimID, AINodeTestResult& result, int32_t iKind, bool bPress);
  // The kind's steering (x, y) from a unit vector: the flight and drive
  // kinds' transforms.
  static void SteeringOfKind(int32_t iKind, float fX, float fY, float& fOutX, float& fOutY);
  // The targets a mech slam from the result's start may hit, nearest
  // first, on the slam's side (0 left, 1 right; 2 within the slam's width),
  // each strictly farther than the one before; nothing while retreating.
  static void FindSlamTargets(int32_t iSimID, AINodeTestResult& result, int32_t iDir);
  static void FillSlamTargets(const float* pTargetX, uint32_t uNumTargets, float fStartX, float fWidth,
                              int32_t iDir, AINodeSlamTarget (&targets)[4]);

  // --- the creature a candidate shot blasts away (the shot test's data) ---
  // Gives the blasted creature a phantom in the test's simulation, pushed
  // by the explosions that hit it and blasted.
  static void StartBlastTest(AIShotSimData& simData);
  // One step; true when the creature takes input again, drowns, reaches
  // the water or 3 s have passed.
  static bool UpdateBlastTest(AIShotSimData& simData);

 private:
  InputSource* m_pSource = nullptr;
  uint32_t m_Channels[kNumInputs];
  static inline AIZarnMan* c_pTheInstance = nullptr;
};
