// cVI2_2DEvent: one event of an item, a timeline of animation commands with
// a current time, the time reached in the previous step and a length (the
// largest command end, whole ticks). Update runs the commands whose window
// the step crosses and answers how the timeline went on (1 running, 2 held
// at a command, 3 stopped with its time kept, 4 finished, 0 error).
//
// The event owns its commands. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cVI2_2DAni;
class cVI2_2DP;

namespace Json {
class Value;
}

class cVI2_2DEvent {
 public:
  enum : uint32_t {
    kFlagActive = 1u << 0,
    kFlagSorted = 1u << 1,
    kFlagLengthDirty = 1u << 2,
    kFlagPaused = 1u << 3,
  };
  static constexpr int32_t kMaxType = 82;
  // Bounds a file's "loopMax": no timeline holds more commands.
  static constexpr int32_t kMaxCommands = 4096;

  cVI2_2DEvent(cVI2_2DP* pOwner, uint32_t uType);
  virtual ~cVI2_2DEvent();
  cVI2_2DEvent(const cVI2_2DEvent&) = delete;
  cVI2_2DEvent& operator=(const cVI2_2DEvent&) = delete;

  // No owner; flags but "length dirty" cleared; commands cloned.
  virtual cVI2_2DEvent* Clone() const;
  virtual void Reset();
  virtual bool SaveJSON(Json::Value& value) const;
  virtual bool LoadJSON(const Json::Value& value);

  // The new command appended, or null for a type that has no class.
  cVI2_2DAni* CreateCommand(uint32_t uAniType);
  void AddCommand(cVI2_2DAni* pCommand);
  // Takes the command out without deleting it.
  bool RemoveCommand(cVI2_2DAni* pCommand);
  void ClearCommands();
  void RecomputeLength();
  void Advance(float fStep);
  bool HasOverlap(const cVI2_2DAni* pCommand) const;
  // "ON CREATE", or "%s --> [%s]" with the editor name.
  std::string Describe() const;
  static const char* TypeName(uint32_t uType);
  // One timeline step.
  int32_t Update(float fStep);

  uint32_t GetFlags() const { return m_Flags; }
  bool IsActive() const { return (m_Flags & kFlagActive) != 0; }
  void SetActive(bool b) { WriteFlag(kFlagActive, b); }
  bool IsPaused() const { return (m_Flags & kFlagPaused) != 0; }
  void SetPaused(bool b) { WriteFlag(kFlagPaused, b); }
  void MarkLengthDirty() { m_Flags |= kFlagLengthDirty; }
  float GetTime() const { return m_fTime; }
  float GetLastTime() const { return m_fLastTime; }
  void SetTimes(float fTime, float fLastTime) {
    m_fTime = fTime;
    m_fLastTime = fLastTime;
  }
  // Inactive, both times 0.
  void StopAndRewind() {
    SetActive(false);
    SetTimes(0.0f, 0.0f);
  }
  uint32_t GetLength() const { return m_Length; }
  uint32_t GetType() const { return m_Type; }
  cVI2_2DP* GetOwner() const { return m_pOwner; }
  void SetOwner(cVI2_2DP* pOwner) { m_pOwner = pOwner; }
  float GetViewedPos() const { return m_fViewedPos; }
  void SetViewedPos(float f) { m_fViewedPos = f; }
  const std::string& GetEditorName() const { return m_editor_name; }
  void SetEditorName(const char* psz) { m_editor_name = psz ? psz : ""; }
  const std::vector<cVI2_2DAni*>& GetCommands() const { return m_Commands; }

 private:
  void WriteFlag(uint32_t uBit, bool b) { m_Flags = b ? (m_Flags | uBit) : (m_Flags & ~uBit); }
  void RaiseLength(const cVI2_2DAni* pCommand);

  uint32_t m_Flags = kFlagLengthDirty;
  cVI2_2DP* m_pOwner = nullptr;
  uint32_t m_Type = 0;
  std::vector<cVI2_2DAni*> m_Commands;
  float m_fTime = 0.0f;
  float m_fLastTime = 0.0f;
  uint32_t m_Length = 0;
  float m_fViewedPos = 0.0f;
  std::string m_editor_name;
};
