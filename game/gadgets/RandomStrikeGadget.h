// The meteor strikes (gadget kind 17: Ragnavor, Rozeveradur): one fire press
// and meteors rain over the whole world. Real meteors are payloads dropped
// one after another at random intervals from far above the world, some
// aimed into each third of it, the others anywhere; fake meteors are meshes
// only, crossing the sky until they vanish in steam below the water line.
// The turn clock stands still while they fall.
//
// Every random value comes from a stock of 380 pre-drawn logical numbers, so
// every machine and every replay sees the same strike. States: 0 waiting
// for fire, 1 striking, 2 reset (another strike this turn), 3 finishing,
// 4 done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"

class BaseMesh;
class CameraMan;
class BaseSound;

class RandomStrikeGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(RandomStrikeGadget, XEntityClass)

 public:
  static constexpr uint32_t kMaxMeteors = 40;
  static constexpr uint32_t kNumRandoms = 380;
  enum State : int32_t { kState_Waiting, kState_Striking, kState_Reset, kState_Finishing, kState_Done, kNumStates };
  enum FakeState : int32_t { kFake_Waiting, kFake_Flying, kFake_Done };

  struct Tweaks {
    float m_LaunchDelay;
    int32_t m_NumMeteors;
    int32_t m_NumRandomMeteors;
    int32_t m_NumFakeMeteors;
    float m_MinDelay, m_MaxDelay;
    float m_MinFakeDelay, m_MaxFakeDelay;
    float m_InitialSpeed;
    float m_FakeTimeToImpact;
    float m_FakeWaterLevelOffset;
    float m_ResetDelay;
    float m_EventWaveSize, m_EventWaveSpeed;
  };
  struct RandomStrikeData {
    PropertyInput<2> m_Input;  // fire, alternative fire
    int32_t m_GuiKey;
    int32_t m_State;
    float m_NextTime;
    uint32_t m_MeteorCount;
    uint32_t m_Launched;
    float m_Start[kMaxMeteors][2];     // world
    float m_Velocity[kMaxMeteors][2];  // world
    int32_t m_LaunchOrder[kMaxMeteors];
    float m_Delays[kMaxMeteors];
    uint32_t m_FakeCount;
    float m_NextFakeTime;
    float m_FakeStart[kMaxMeteors][2];
    float m_FakeEnd[kMaxMeteors][2];
    float m_FakePosition[kMaxMeteors][2];
    float m_FakeLaunchTime[kMaxMeteors];
    int32_t m_FakeState[kMaxMeteors];
    int32_t m_FakeOrder[kMaxMeteors];
    float m_FakeDelays[kMaxMeteors];
    Tweaks m_Tweaks;
    RandLatch m_Randoms[kNumRandoms];
    uint8_t m_ReplayMark;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(PropertyInput<2>) == 20);
  static_assert(offsetof(RandomStrikeData, m_GuiKey) == 20 && offsetof(RandomStrikeData, m_Start) == 40);
  static_assert(offsetof(RandomStrikeData, m_FakeCount) == 1000 && offsetof(RandomStrikeData, m_Tweaks) == 2608);
  static_assert(offsetof(RandomStrikeData, m_Randoms) == 2664 && sizeof(RandomStrikeData) == 5708);
  static constexpr uint32_t kOwnDataSize = sizeof(RandomStrikeData);

  RandomStrikeGadget();
  ~RandomStrikeGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  void PreRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  virtual void Advance(float fTime);
  virtual void SetState(int32_t iState) { m_StrikeLd.m_State = iState; }
  int32_t GetState() const { return m_StrikeLd.m_State; }

  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  const RandomStrikeData& GetStrikeData() const { return m_StrikeLd; }
  // The velocity towards a point on the world bottom inside a third of the
  // world (slice 0 left, 1 middle, 2 right).
  void GetAimedVelocity(const float afStart[2], int32_t iSlice, float afOut[2]);
  static bool IsValidData(const RandomStrikeData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  void StartStrike(float fTime);
  void UpdateStriking(GadgetParams& rParams);
  void EndStrike(float fTime);
  void UpdateFinish(GadgetParams& rParams);
  void UpdateFakeMeteor(GadgetParams& rParams, uint32_t n);
  void SetUpFakeMeteor(uint32_t n);
  void SetUpFakeMeteors();
  void ResetMeteors();
  // The launch order's shuffle: n swaps of two different places.
  void Shuffle(int32_t* pOrder, uint32_t uCount);
  float RandomFloat();
  uint32_t RandomIndex(uint32_t n);
  void RefillRandoms(bool bAll);
  void ClearFakeMeshes(bool bSuspend);
  // A held camera activity: flag 0, no interest, removed.
  void ReleaseActivity();
  // The camera follows activities again after the strike held its view.
  static void RestoreTracking(CameraMan* pCamera);

 private:
  static bool OnStrikeGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  RandomStrikeData m_StrikeLd;
  BaseMesh* m_apFakeMeshes[kMaxMeteors] = {};  // children of the gadget
  BaseSound* m_pRumbleSound = nullptr;
  std::string m_strRumbleSound, m_strSteamEffect, m_strFakeExplosion, m_strFakeMesh;
  bool m_bLinkRegistered = false;
  // Where the search for the next ready number starts: every number before
  // it is known to be spent. Not logical data: anything that can make a
  // number ready again (a refill, a restore) sets it back to 0, so the draws
  // are those of a search from the first number.
  uint32_t m_uFirstReadyHint = 0;
};
