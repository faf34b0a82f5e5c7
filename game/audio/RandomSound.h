// Two sound entities kept so that older content naming them by class still
// creates them; the game's own code makes neither.
//
// RandomSound is a BaseSound whose play first consumes one random number:
// PlayRandom(true) draws from the logical stream (in the logic tick, so
// every machine of a match draws alike), PlayRandom(false) from the
// graphical one and is refused, with a report, inside a logic tick. Its
// logical data is one byte of its own in front of the BaseSound block.
//
// RandomStereoSound is the older composite of a left and a right sound;
// its constructor reports that it is not to be used any more (RandomSound
// plays stereo events itself). It owns both sounds: they are not in the
// task tree, it forwards their updates and releases them with itself.
#pragma once

#include <cstdint>
#include <string>

#include "game/audio/BaseSound.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_RandomSound = {
    0xDEB58866, 0x8703, 0x44AF, {0xB8, 0x34, 0x24, 0xA5, 0xC0, 0x65, 0xE2, 0xEB}};
inline constexpr GUID CLSID_RandomStereoSound = {
    0xD9F28A7B, 0xAA9E, 0x46A8, {0xA5, 0xAB, 0x82, 0x22, 0x3B, 0x6B, 0xA0, 0x62}};

class RandomSound : public BaseSound {
  QEB_DECLARE_CLASS_RECORD(RandomSound, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  RandomSound();
  ~RandomSound() override;

  // Reports "pParent" for a null parent; creates the sound by class id,
  // stores the three values and adds it as the parent's child. The owner
  // gives it its sound id.
  static QebPtr<RandomSound> Create(uint32_t uFirst, uint32_t uSecond, uint32_t uThird, TaskObject* pParent);

  // The base sound's update; the next one a logic step later.
  float LogicUpdate(float fLogicalTime) override;
  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  void StreamData(TickSums::Stream& rStream) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences, uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  // Its own byte only.
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

  // One draw (discarded) from the logical or the graphical stream, then
  // Play(0). False, with a report and nothing drawn or queued, for a
  // graphical draw inside a logic tick.
  bool PlayRandom(bool bLogical);
  bool DrawRandom(bool bLogical);
  void StopFading() { Stop(1); }

  uint8_t GetOwnByte() const { return m_uLd; }
  uint32_t GetCreationValue(uint32_t i) const { return i < 3 ? m_auCreation[i] : 0; }

 private:
  uint8_t m_uLd = 0;
  uint32_t m_auCreation[3] = {0, 0, 0};
};

class RandomStereoSound : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(RandomStereoSound, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;
  static constexpr const char* kRetiredText =
      "0 && \"Dont use this class anymore, Stereo sounds are now supported in RandomSound\"";

  RandomStereoSound();
  ~RandomStereoSound() override;

  static QebPtr<RandomStereoSound> Create(uint32_t uFirst, uint32_t uSecond, uint32_t uThird, TaskObject* pParent);

  // Each forwarded to the left sound, then the right.
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  TASK_DECLARE_LOGICAL_DATA()

  void StopFading();
  BaseSound* GetLeft() const { return m_pLeft.Get(); }
  BaseSound* GetRight() const { return m_pRight.Get(); }

 private:
  uint8_t m_uLd = 0;
  uint32_t m_auCreation[3] = {0, 0, 0};
  QebPtr<BaseSound> m_pLeft;
  QebPtr<BaseSound> m_pRight;
};
