// cVI2_2DAni: the base of every animation command of an item's event
// timeline. A command has a window (start and length, in ticks of 1/60 s),
// answers a result code from Execute that tells its event how the pass goes
// on, reads and writes the JSON keys every command shares, and offers the
// eased interpolation the moving and colouring commands use.
//
// The event owns its commands; the owner pointer is set by the event.
// Main thread only (the 2-D system's update).
#pragma once

#include <cstdint>

#include "common/eventsystem/XIDBase.h"
#include "qeb/xsound/XSoundInstance.h"

class cVI2_2DEvent;
class cVI2_2DEventSys;
class cVI2_2DP;

namespace Json {
class Value;
}

// What Execute answers and what the event does with it.
enum cVI2_AniResult : int32_t {
  VI2ANI_RESULT_ERROR = 0,
  VI2ANI_RESULT_CONTINUE = 1,
  VI2ANI_RESULT_HOLD = 2,
  VI2ANI_RESULT_STOP_EVENT = 3,
  VI2ANI_RESULT_ABORT = 4,
  VI2ANI_RESULT_REWIND = 5,
};

enum cVI2_AniCategory : int32_t {
  VI2ANI_CAT_NONE = 0,
  VI2ANI_CAT_CONTENT = 1,
  VI2ANI_CAT_SOUND = 2,
  VI2ANI_CAT_TEXT = 3,
  VI2ANI_CAT_POSITION = 4,
  VI2ANI_CAT_ROTATION = 5,
  VI2ANI_CAT_SCALE = 6,
  VI2ANI_CAT_COLOUR = 7,
  VI2ANI_CAT_LOGIC = 8,
  VI2ANI_CAT_MESSAGE = 9,
  VI2ANI_CAT_FLOW = 10,
};

// The registered type numbers of the command classes (type group 8); a
// command's "aniType" in a file.
enum cVI2_AniType : uint16_t {
  VI2UI_TYPE_ANI_ACTIVATE = 8001,
  VI2UI_TYPE_ANI_ACTIVATEPOS = 8002,
  VI2UI_TYPE_ANI_CLICK = 8003,
  VI2UI_TYPE_ANI_COLOUR = 8004,
  VI2UI_TYPE_ANI_COLOURSINGLE = 8005,
  VI2UI_TYPE_ANI_EXIT = 8006,
  VI2UI_TYPE_ANI_EXTSETTIME = 8007,
  VI2UI_TYPE_ANI_GOTOTIME = 8008,
  VI2UI_TYPE_ANI_MOVE = 8009,
  VI2UI_TYPE_ANI_NOP = 8010,
  VI2UI_TYPE_ANI_ROTATE = 8011,
  VI2UI_TYPE_ANI_SCALE = 8012,
  VI2UI_TYPE_ANI_SEND = 8013,
  VI2UI_TYPE_ANI_SETCHILD = 8014,
  VI2UI_TYPE_ANI_SETCOLOUR = 8015,
  VI2UI_TYPE_ANI_SETCOLOURSINGLE = 8016,
  VI2UI_TYPE_ANI_SETPARENT = 8017,
  VI2UI_TYPE_ANI_SETPOS = 8018,
  VI2UI_TYPE_ANI_SETROT = 8019,
  VI2UI_TYPE_ANI_SETSCALE = 8020,
  VI2UI_TYPE_ANI_TIMESTOP = 8021,
  VI2UI_TYPE_ANI_SETTEXT = 8022,
  VI2UI_TYPE_ANI_SETBMP = 8023,
  VI2UI_TYPE_ANI_PLAYSOUND = 8024,
  VI2UI_TYPE_ANI_PAUSE = 8025,
  VI2UI_TYPE_ANI_GLOBAL_CLICKABLE = 8026,
  VI2UI_TYPE_ANI_CENTER = 8027,
  VI2UI_TYPE_ANI_NAV_BACK = 8028,
  VI2UI_TYPE_ANI_SATURATE = 8029,
  VI2UI_TYPE_ANI_PLAYVIDEO = 8030,
  VI2UI_TYPE_ANI_STOPVIDEO = 8039,
  VI2UI_TYPE_ANI_HASVIDEOFINISHED = 8040,
  VI2UI_TYPE_ANI_INACTIVITY = 8041,
  VI2UI_TYPE_ANI_PLAY_QEBANIMATION = 8042,
  VI2UI_TYPE_ANI_STOP_QEBANIMATION = 8043,
  VI2UI_TYPE_ANI_DATAINDEX = 8044,
  VI2UI_TYPE_ANI_CLOSETAB = 8045,
  VI2UI_TYPE_ANI_DIRTYDATA = 8046,
  VI2UI_TYPE_ANI_HASQEBFINISHED = 8047,
  VI2UI_TYPE_ANI_CLOSETABORCONTINUE = 8048,
  VI2UI_TYPE_ANI_BLOCKPLATFORM = 8049,
};

class cVI2_2DAni : public XIDBase {
 public:
  cVI2_2DAni();
  ~cVI2_2DAni() override;

  // The command of that type with its defaults, or null for a number that
  // names no command class.
  static cVI2_2DAni* Create(uint32_t uAniType);
  // The registered type name of a command type number ("" for none).
  static const char* TypeName(uint32_t uAniType);

  // A copy of the same class with the base part and the class's saved
  // fields; the base's sound is not copied.
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni::Not_Defined"; }
  // The type number of the class ("aniType"); 0 for the base.
  virtual uint16_t GetAniType() const { return 0; }
  // Copies owner, window and editor flag.
  virtual void Assign(const cVI2_2DAni& other);
  // Back to the constructor's state; classes reset their own fields too.
  virtual void Reset();
  virtual int32_t GetCategory() const { return VI2ANI_CAT_NONE; }
  // True while whole ticks remain in the window, and before it starts.
  virtual bool IsActiveAt(float fTime) const;
  virtual int32_t Execute(float fTime, float fStep);
  virtual void Stop() {}
  // Starts the audio event (stopping and dropping the command's previous
  // one) at the origin at full volume; nothing for an empty name or an
  // event the audio output cannot make.
  virtual void PlaySoundEvent(const char* pszName);
  const IXSoundInstance* GetSound() const { return m_pSound.Get(); }
  // Hooks the owning item calls for all its commands.
  virtual void PostStep(float) {}
  virtual void Notify(int32_t) {}
  // Commands that name another item write one line to the UI info log
  // when that item is the one with this id; the base names none.
  virtual void LogReference(XID) const {}
  virtual void RemapReferences() {}
  virtual void ReplaceReference(XID, XID) {}

  // Ease fractions of the window (base: 0 and 1, fixed).
  virtual float GetMaxVelInTime() const { return 0.0f; }
  virtual void SetMaxVelInTime(float) {}
  virtual float GetMaxVelOutTime() const { return 1.0f; }
  virtual void SetMaxVelOutTime(float) {}
  // The start and end values of the class's family, or null.
  virtual const float* GetStartVec2() const { return nullptr; }
  virtual const float* GetEndVec2() const { return nullptr; }
  virtual const float* GetStartVec3() const { return nullptr; }
  virtual const float* GetEndVec3() const { return nullptr; }
  virtual const float* GetStartColour() const { return nullptr; }
  virtual const float* GetEndColour() const { return nullptr; }
  virtual const float* GetStartColour(int32_t) const { return nullptr; }
  virtual const float* GetEndColour(int32_t) const { return nullptr; }
  // Peak rate of change; the value at a time (false without both values).
  bool GetVec2Rate(float (&afOut)[2]) const;
  bool GetVec3Rate(float (&afOut)[3]) const;
  bool GetColourRate(float (&afOut)[4]) const;
  bool GetColourRate(float (&afOut)[4], int32_t iIndex) const;
  bool GetVec2At(float fTime, float (&afOut)[2]) const;
  bool GetVec3At(float fTime, float (&afOut)[3]) const;
  bool GetColourAt(float fTime, float (&afOut)[4]) const;
  bool GetColourAt(float fTime, float (&afOut)[4], int32_t iIndex) const;

  // Base keys ("aniType", "m_time_start", "m_length", "m_editor_active"),
  // then the class's own.
  virtual bool SaveJSON(Json::Value& value) const;
  virtual bool LoadJSON(const Json::Value& value);

  // A time truncated towards zero to whole ticks; times from files may be
  // anything, so values beyond the int32 range (and NaN) are clamped.
  static int32_t WholeTicks(float fTime);
  // Whole ticks; mark the owning event's length dirty.
  void SetStartTime(float fTime);
  void SetEndTime(float fTime);
  float GetStartTime() const { return m_time_start; }
  float GetLength() const { return m_length; }
  float GetEndTime() const { return m_time_start + m_length; }
  void SetWindow(float fStart, float fLength) {
    m_time_start = fStart;
    m_length = fLength;
  }
  bool GetEditorActive() const { return m_editor_active; }
  void SetEditorActive(bool b) { m_editor_active = b; }
  cVI2_2DEvent* GetOwner() const { return m_pOwner; }
  void SetOwner(cVI2_2DEvent* pOwner) { m_pOwner = pOwner; }
  // The item the owning event belongs to, and its event table.
  cVI2_2DP* GetItem() const;
  cVI2_2DEventSys* GetEventSystem() const;
  // Jump to the end: both event times to the window's end.
  void JumpToEnd() const;
  // The same for a command of at most one tick, which is over once run.
  void ShortCommandJump() const {
    if (m_length <= 1.0f) JumpToEnd();
  }
  // Stop and rewind the owning event: inactive, both times 0.
  void StopAndRewindEvent() const;

 protected:
  // The eased value of n components (the shared body of the Get*At).
  bool EasedValue(float fTime, const float* pStart, const float* pEnd, int32_t n, float* pOut) const;
  bool EasedRate(const float* pStart, const float* pEnd, int32_t n, float* pOut) const;
  void AssignBase(const cVI2_2DAni& other);
  // The reference line of a command that names the item of uIndex (an
  // index is the low half of an item's id): written when it is the index
  // of the id, with the class's label.
  void LogIndexReference(XID id, uint16_t uIndex, const char* pszLabel) const;
  // The new number the current scene's renumbering gives an item index a
  // command holds: 0 stays 0 (the owning item), an index beyond the
  // renumbered ones gives 0; without a renumbering in progress it stays.
  static uint16_t RemapIndex(uint16_t uIndex);
  // "Event [...] --> Ani: <label> --> Time [...] --> Item: [...][...][...]",
  // naming the owning event, the window's start and the owning item.
  void WriteReferenceLine(const char* pszLabel) const;

  // Items a command names by index: the item of that index in the owning
  // item's scene, or null (0, negative indices and indices the scene's
  // table cannot hold name no item); with receiver 0 the owning item.
  cVI2_2DP* SceneItem(int64_t iIndex) const;
  cVI2_2DP* ReceiverOrOwner(int64_t iReceiver) const;
  // Event number iMessage of an item; a number outside the event table is
  // a missing event.
  static cVI2_2DEvent* ItemEvent(const cVI2_2DP* pItem, int32_t iMessage);
  // Whether the 2-D system's flow runs (its clock does).
  static bool FlowIsRunning();
  // The reference hooks' work on an index a command holds: its line when
  // it is the id's index, its new number, its replacement.
  void LogHeldIndex(XID id, int64_t iIndex, const char* pszLabel) const;
  template <class T>
  static void RemapHeldIndex(T& index) {
    if (index > 0 && static_cast<int64_t>(index) <= 0xFFFF) index = static_cast<T>(RemapIndex(static_cast<uint16_t>(index)));
  }
  template <class T>
  static void ReplaceHeldIndex(T& index, XID oldID, XID newID) {
    if (static_cast<int64_t>(index) == oldID.GetIndex()) index = static_cast<T>(newID.GetIndex());
  }

  cVI2_2DEvent* m_pOwner = nullptr;
  float m_time_start = 0.0f;
  float m_length = 0.0f;
  bool m_editor_active = true;
  XSoundInstancePtr m_pSound;  // never copied
};
