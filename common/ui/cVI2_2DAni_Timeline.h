// The commands that steer timelines and data rather than an item's look:
// GotoTime, NOP and Inactivity jump or hold their own event; TimeStop,
// Pause, ExtSetTime and Send stop, pause, re-time or start the events of
// other items; Index and DirtyData move or refresh an item's data binding.
// Out of these a scene builds waits, loops, message chains and paged lists.
//
// An item index names an item of the owning item's scene (the low half of
// its id); 0 names no item, or where a command says so, the owning item.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DAni.h"

class cVI2_2DEvent;

class cVI2_2DAni_GotoTime : public cVI2_2DAni {
 public:
  cVI2_2DAni_GotoTime() { cVI2_2DAni_GotoTime::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_GotoTime"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_GOTOTIME; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  int32_t m_iTime = 0;
};

// Holds the event at its start until something else moves the time.
class cVI2_2DAni_NOP : public cVI2_2DAni {
 public:
  cVI2_2DAni_NOP() { cVI2_2DAni::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_NOP"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_NOP; }
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float, float) override { return VI2ANI_RESULT_HOLD; }
};

// Stops its own event (receiver 0) or rewinds another item's event.
class cVI2_2DAni_TimeStop : public cVI2_2DAni {
 public:
  cVI2_2DAni_TimeStop() { cVI2_2DAni_TimeStop::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_TimeStop"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_TIMESTOP; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  uint32_t m_uReceiver = 0;
  int32_t m_iMessage = 0;
};

// Sets both times of another item's event.
class cVI2_2DAni_ExtSetTime : public cVI2_2DAni {
 public:
  cVI2_2DAni_ExtSetTime() { cVI2_2DAni_ExtSetTime::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_ExtSetTime"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_EXTSETTIME; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  int32_t m_iTime = 0;
  int32_t m_iMessage = 0;
  int32_t m_iReceiver = 0;
  int32_t m_iDirection = 0;  // kept for the file only
};

// Starts an event through the scene's message dispatch.
class cVI2_2DAni_Send : public cVI2_2DAni {
 public:
  cVI2_2DAni_Send() { cVI2_2DAni_Send::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Send"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SEND; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_MESSAGE; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  int32_t m_iTime = -1;  // below 0: the receiving event keeps its time
  int32_t m_iMessage = 0;
  uint32_t m_uReceiver = 0;
  int32_t m_iDirection = 0;
};

class cVI2_2DAni_Pause : public cVI2_2DAni {
 public:
  cVI2_2DAni_Pause() { cVI2_2DAni_Pause::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Pause"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_PAUSE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  int32_t m_iMessage = 0;
  uint32_t m_uReceiver = 0;
  bool m_bState = false;
};

// Holds until the player has touched nothing for the given seconds of the
// UI's logical clock.
class cVI2_2DAni_Inactivity : public cVI2_2DAni {
 public:
  cVI2_2DAni_Inactivity() { cVI2_2DAni_Inactivity::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Inactivity"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_INACTIVITY; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  void Stop() override { m_bStarted = false; }
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  float m_fTimeInSeconds = 0.0f;
  bool m_bStarted = false;  // not saved
};

// Moves the data index of an item's binding by a step (999: back to 0).
class cVI2_2DAni_Index : public cVI2_2DAni {
 public:
  static constexpr int32_t kResetStep = 999;

  cVI2_2DAni_Index() { cVI2_2DAni_Index::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Index"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_DATAINDEX; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  uint32_t m_uReceiverID = 0;  // a whole item id: type and index
  int32_t m_iIndex = 0;
  bool m_bSpecialReset = false;  // wrap at either end
};

// Marks an item's data as changed so that its scene reads it again.
class cVI2_2DAni_DirtyData : public cVI2_2DAni {
 public:
  cVI2_2DAni_DirtyData() { cVI2_2DAni_DirtyData::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_DirtyData"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_DIRTYDATA; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  uint32_t m_uIDToDirty = 0;
  bool m_bSetGet = false;
};
