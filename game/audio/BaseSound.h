// A game entity that plays one sound event for another game object (a
// payload's flight, a vehicle's engine, a crate's landing).
//
// The owner's calls (PlayAt, Play, Stop, SetPosition, SetVolume) do not
// touch the audio output: they go into a queue of five timed operations that
// the entity runs in its own logic update, so sound changes happen at
// deterministic logic steps and survive snapshot restores. The queue, the
// playing flag, the id, position, volume and parameter form the 240-byte
// logical block; the instance itself is presentation.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xsound/XSoundInstance.h"

inline constexpr GUID CLSID_BaseSound = {
    0x1B7E4C52, 0x9A3D, 0x4F61, {0x8C, 0x27, 0x3E, 0x95, 0xD0, 0x4A, 0x6B, 0x18}};

class BaseSound : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseSound, XEntityClass)

 public:
  static constexpr uint32_t kNumOps = 5;
  enum OpKind : int32_t { kOp_Play = 0, kOp_Stop = 1, kOp_SetPosition = 2, kOp_SetVolume = 3, kOp_Free = 7 };
  static constexpr uint32_t kFlag_ParameterPending = 0;
  // Set by the owner: owners that restart the sound on their own (the
  // creature's walk) leave a muted sound stopped.
  static constexpr uint32_t kFlag_Muted = 1;

  struct SoundOp {
    int32_t m_Kind;
    float m_Data[3];
    int32_t m_Argument;
    uint32_t m_Delay;
  };
  struct Data {
    char m_Name[64];
    SoundOp m_Ops[kNumOps];
    bool m_bPlaying;
    uint32_t m_Follow[2];
    XVector3f m_Position;
    float m_fVolume;
    uint32_t m_UpdateCounter;
    char m_ParameterName[16];
    float m_fParameterValue;
    float m_fStartTime;
  };
  static constexpr uint32_t kOwnDataSize = 240;

  BaseSound();
  ~BaseSound() override;

  // Creates a sound as a child of the parent and gives it the id.
  static QebPtr<BaseSound> Create(const char* pszSoundID, TaskObject* pParent);

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void SuspendedLogicUpdate(float fLogicalTime) override;
  bool HasSuspendedLogicUpdate() const override { return true; }
  // Its owner may queue operations while the sound waits: every public
  // operation that writes the data marks it, so a sound never put in play
  // keeps its hash until one does.
  bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  // Every write of the block is one of this class's functions, and each
  // marks it when a byte changes (owners set the same position or stop a
  // stopped sound every tick): a sound out of play (no logic update
  // counting) keeps its hash.
  bool MarksLogicalWrites() const override { return true; }
  void OnRemoved() override;
  void Shutdown() override;
  void Suspend() override;
  bool IsReadyToSuspend() override;
  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  void StreamData(TickSums::Stream& rStream) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  void PostRestoreSnapshot() override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences, uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

  void SetSoundID(const char* pszSoundID);
  const char* GetSoundID() const { return m_Ld.m_Name; }
  // Queued: each runs in the logic update after its delay (0 or 1: the next).
  void PlayAt(const XVector2f& vPosition, uint32_t uDelay);
  void Play(uint32_t uDelay) { PlayAt(XVector2f{0.0f, 0.0f}, uDelay); }
  void Stop(int32_t iStopType);
  void SetPosition(const XVector3f& vPosition);
  void SetPosition(const XVector2f& vPosition) { SetPosition(XVector3f{vPosition.x, vPosition.y, 0.0f}); }
  void SetVolume(float fVolume);
  void SetParameter(const char* pszName, float fValue);
  bool IsPlaying() const;
  // The trackable whose 3-D position a playing sound follows.
  void Follow(uint32_t uHandle) { SetLogical(m_Ld.m_Follow[0], uHandle); }

  void SetMuted(bool bMuted) { SetFlag(kFlag_Muted, bMuted); }
  bool IsMuted() const { return TestFlag(kFlag_Muted); }
  bool TestFlag(uint32_t uBit) const { return (m_Flags & (1u << uBit)) != 0; }
  void SetFlag(uint32_t uBit, bool bOn) { m_Flags = bOn ? (m_Flags | (1u << uBit)) : (m_Flags & ~(1u << uBit)); }
  const Data& GetData() const { return m_Ld; }
  // Names terminated and operation kinds known.
  static bool IsValidData(const Data& d);
  bool HasInstance() const { return m_pInstance != nullptr; }
  float GetEndTime() const { return m_fEndTime; }

 protected:
  // The audio manager's new instance of the id (null on the null output).
  virtual XSoundInstancePtr CreateInstance(const char* pszSoundID);

 private:
  // The helpers below write the block without a mark: their callers mark
  // (the logic update, Initialize, WriteBlock).
  void FreeOp(SoundOp& op);
  void Start();
  void StopNow(int32_t iStopType);
  // Runs the queued stop now, ending the sound with the type given.
  void RunQueuedStops(int32_t iStopType);
  void SendParameter();
  void SendPositionAndVolume();
  float Now() const;
  // Runs a write of the block, marking the sound only when the block ends
  // other than it was.
  template <class Write>
  void WriteBlock(Write&& write);

  Data m_Ld;
  XSoundInstancePtr m_pInstance;
  int32_t m_iPlayArgument = -1;
  uint32_t m_Flags = 0;
  float m_fEndTime = 0.0f;
};
