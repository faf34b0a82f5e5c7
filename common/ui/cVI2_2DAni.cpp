/*
 * Base of the timed commands that a UI event runs on its item: it makes them by type number,
 * places them on the event's timeline and eases values between a start and an end. A command
 * reaches everything through m_pOwner, its event: from there to the item, and from the item to the
 * scene and the event system. Without an owner those lookups answer null and the event controls do
 * nothing. Derived commands supply the start and end values and the ease fractions, which
 * EasedRate and EasedValue turn into a speed and a position. Times are floats that are mostly cut
 * to whole ticks by WholeTicks.
 */
#include "common/ui/cVI2_2DAni.h"

#include <json/json.h>

#include <string>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/ui/cVI2_2DAni_Flow.h"
#include "common/ui/cVI2_2DAni_Media.h"
#include "common/ui/cVI2_2DAni_State.h"
#include "common/ui/cVI2_2DAni_Timeline.h"
#include "common/ui/cVI2_2DAni_Transform.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xsound/XAudioManager.h"

namespace cVI2_2DAniDetail {
// The command classes by type number, 8001 to 8049 (8031 to 8038 unused).
const char* const kTypeNames[] = {
    "VI2UI_TYPE_ANI_ACTIVATE",
    "VI2UI_TYPE_ANI_ACTIVATEPOS",
    "VI2UI_TYPE_ANI_CLICK",
    "VI2UI_TYPE_ANI_COLOUR",
    "VI2UI_TYPE_ANI_COLOURSINGLE",
    "VI2UI_TYPE_ANI_EXIT",
    "VI2UI_TYPE_ANI_EXTSETTIME",
    "VI2UI_TYPE_ANI_GOTOTIME",
    "VI2UI_TYPE_ANI_MOVE",
    "VI2UI_TYPE_ANI_NOP",
    "VI2UI_TYPE_ANI_ROTATE",
    "VI2UI_TYPE_ANI_SCALE",
    "VI2UI_TYPE_ANI_SEND",
    "VI2UI_TYPE_ANI_SETCHILD",
    "VI2UI_TYPE_ANI_SETCOLOUR",
    "VI2UI_TYPE_ANI_SETCOLOURSINGLE",
    "VI2UI_TYPE_ANI_SETPARENT",
    "VI2UI_TYPE_ANI_SETPOS",
    "VI2UI_TYPE_ANI_SETROT",
    "VI2UI_TYPE_ANI_SETSCALE",
    "VI2UI_TYPE_ANI_TIMESTOP",
    "VI2UI_TYPE_ANI_SETTEXT",
    "VI2UI_TYPE_ANI_SETBMP",
    "VI2UI_TYPE_ANI_PLAYSOUND",
    "VI2UI_TYPE_ANI_PAUSE",
    "VI2UI_TYPE_ANI_GLOBAL_CLICKABLE",
    "VI2UI_TYPE_ANI_CENTER",
    "VI2UI_TYPE_ANI_NAV_BACK",
    "VI2UI_TYPE_ANI_SATURATE",
    "VI2UI_TYPE_ANI_PLAYVIDEO",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "VI2UI_TYPE_ANI_STOPVIDEO",
    "VI2UI_TYPE_ANI_HASVIDEOFINISHED",
    "VI2UI_TYPE_ANI_INACTIVITY",
    "VI2UI_TYPE_ANI_PLAY_QEBANIMATION",
    "VI2UI_TYPE_ANI_STOP_QEBANIMATION",
    "VI2UI_TYPE_ANI_DATAINDEX",
    "VI2UI_TYPE_ANI_CLOSETAB",
    "VI2UI_TYPE_ANI_DIRTYDATA",
    "VI2UI_TYPE_ANI_HASQEBFINISHED",
    "VI2UI_TYPE_ANI_CLOSETABORCONTINUE",
    "VI2UI_TYPE_ANI_BLOCKPLATFORM",
};
// The table is indexed by type number minus this, so the empty strings must stay to hold the
// places of the unused numbers.
constexpr uint32_t kFirstType = 8001;
constexpr uint32_t kTypeCount = sizeof(kTypeNames) / sizeof(kTypeNames[0]);
// Stops the build when the table gains or loses an entry without the last type number following.
// It does not notice two names swapped.
static_assert(kFirstType + kTypeCount - 1 == VI2UI_TYPE_ANI_BLOCKPLATFORM, "command type table");
}  // namespace cVI2_2DAniDetail

// Runs this class's own Reset; the members of a derived class do not exist yet at this point.
cVI2_2DAni::cVI2_2DAni() { cVI2_2DAni::Reset(); }
cVI2_2DAni::~cVI2_2DAni() = default;

// Never null: unused numbers and numbers outside the table both give an empty string. 8003, for
// example, is entry 2, the click command.
const char* cVI2_2DAni::TypeName(uint32_t uAniType) {
  using namespace cVI2_2DAniDetail;
  if (uAniType < kFirstType || uAniType >= kFirstType + kTypeCount) return "";
  return kTypeNames[uAniType - kFirstType];
}

// The caller owns the new command. A new command type needs a case here as well as its name in
// kTypeNames; without the case its number yields null.
cVI2_2DAni* cVI2_2DAni::Create(uint32_t uAniType) {
  switch (uAniType) {
    case VI2UI_TYPE_ANI_EXIT:
      return new cVI2_2DAni_Exit();
    case VI2UI_TYPE_ANI_NAV_BACK:
      return new cVI2_2DAni_NavBack();
    case VI2UI_TYPE_ANI_CLOSETAB:
      return new cVI2_2DAni_CloseTab();
    case VI2UI_TYPE_ANI_CLOSETABORCONTINUE:
      return new cVI2_2DAni_CloseTabOrContinue();
    case VI2UI_TYPE_ANI_BLOCKPLATFORM:
      return new cVI2_2DAni_BlockPlatform();
    case VI2UI_TYPE_ANI_PLAYSOUND:
      return new cVI2_2DAni_PlaySound();
    case VI2UI_TYPE_ANI_PLAYVIDEO:
      return new cVI2_2DAni_PlayVideo();
    case VI2UI_TYPE_ANI_STOPVIDEO:
      return new cVI2_2DAni_StopVideo();
    case VI2UI_TYPE_ANI_HASVIDEOFINISHED:
      return new cVI2_2DAni_HasVideoFinished();
    case VI2UI_TYPE_ANI_PLAY_QEBANIMATION:
      return new cVI2_2DAni_PlayQebAni();
    case VI2UI_TYPE_ANI_STOP_QEBANIMATION:
      return new cVI2_2DAni_StopQebAni();
    case VI2UI_TYPE_ANI_HASQEBFINISHED:
      return new cVI2_2DAni_HasQebFinished();
    case VI2UI_TYPE_ANI_ACTIVATE:
      return new cVI2_2DAni_Activate();
    case VI2UI_TYPE_ANI_ACTIVATEPOS:
      return new cVI2_2DAni_ActivatePos();
    case VI2UI_TYPE_ANI_CLICK:
      return new cVI2_2DAni_Click();
    case VI2UI_TYPE_ANI_GLOBAL_CLICKABLE:
      return new cVI2_2DAni_GlobalClickable();
    case VI2UI_TYPE_ANI_SETPARENT:
      return new cVI2_2DAni_SetParent();
    case VI2UI_TYPE_ANI_SETCHILD:
      return new cVI2_2DAni_SetChild();
    case VI2UI_TYPE_ANI_SETTEXT:
      return new cVI2_2DAni_SetText();
    case VI2UI_TYPE_ANI_SETBMP:
      return new cVI2_2DAni_SetBMP();
    case VI2UI_TYPE_ANI_SETPOS:
      return new cVI2_2DAni_SetPos();
    case VI2UI_TYPE_ANI_SETSCALE:
      return new cVI2_2DAni_SetScale();
    case VI2UI_TYPE_ANI_SETROT:
      return new cVI2_2DAni_SetRot();
    case VI2UI_TYPE_ANI_CENTER:
      return new cVI2_2DAni_Center();
    case VI2UI_TYPE_ANI_MOVE:
      return new cVI2_2DAni_Move();
    case VI2UI_TYPE_ANI_SCALE:
      return new cVI2_2DAni_Scale();
    case VI2UI_TYPE_ANI_ROTATE:
      return new cVI2_2DAni_Rotate();
    case VI2UI_TYPE_ANI_SETCOLOURSINGLE:
      return new cVI2_2DAni_SetColourSingle();
    case VI2UI_TYPE_ANI_SETCOLOUR:
      return new cVI2_2DAni_SetColour();
    case VI2UI_TYPE_ANI_COLOURSINGLE:
      return new cVI2_2DAni_ColourSingle();
    case VI2UI_TYPE_ANI_COLOUR:
      return new cVI2_2DAni_Colour();
    case VI2UI_TYPE_ANI_SATURATE:
      return new cVI2_2DAni_Saturate();
    case VI2UI_TYPE_ANI_GOTOTIME:
      return new cVI2_2DAni_GotoTime();
    case VI2UI_TYPE_ANI_NOP:
      return new cVI2_2DAni_NOP();
    case VI2UI_TYPE_ANI_TIMESTOP:
      return new cVI2_2DAni_TimeStop();
    case VI2UI_TYPE_ANI_EXTSETTIME:
      return new cVI2_2DAni_ExtSetTime();
    case VI2UI_TYPE_ANI_SEND:
      return new cVI2_2DAni_Send();
    case VI2UI_TYPE_ANI_PAUSE:
      return new cVI2_2DAni_Pause();
    case VI2UI_TYPE_ANI_INACTIVITY:
      return new cVI2_2DAni_Inactivity();
    case VI2UI_TYPE_ANI_DATAINDEX:
      return new cVI2_2DAni_Index();
    case VI2UI_TYPE_ANI_DIRTYDATA:
      return new cVI2_2DAni_DirtyData();
    default:
      // 8031 to 8038 and numbers outside the table name no command.
      return nullptr;
  }
}

// The copy is a plain base command with the fields of AssignBase and nothing of a derived class.
// The caller owns it.
cVI2_2DAni* cVI2_2DAni::Clone() const {
  cVI2_2DAni* pClone = new cVI2_2DAni();
  pClone->AssignBase(*this);
  return pClone;
}

// The copy points at the same event as its source. The playing sound is left out, so two commands
// never stop each other's sound through a shared handle.
void cVI2_2DAni::AssignBase(const cVI2_2DAni& other) {
  if (&other == this) return;
  m_pOwner = other.m_pOwner;
  m_time_start = other.m_time_start;
  m_length = other.m_length;
  m_editor_active = other.m_editor_active;
}

void cVI2_2DAni::Assign(const cVI2_2DAni& other) { AssignBase(other); }

void cVI2_2DAni::Reset() {
  m_pOwner = nullptr;
  m_time_start = 0.0f;
  m_length = 0.0f;
  m_pSound.Release();
  m_editor_active = true;
}

// A command holds one sound at a time, and a new one cuts off the last. An empty name returns
// before that, so a sound already playing goes on.
void cVI2_2DAni::PlaySoundEvent(const char* pszName) {
  if (pszName == nullptr || pszName[0] == '\0') return;
  if (m_pSound) m_pSound->StopImmediately();
  m_pSound.Release();
  IXAudioManager* pAudio = QebGetAudioManager();
  // Without an audio manager, or when no sound comes back, the handle stays empty and the command
  // is silent.
  m_pSound = pAudio != nullptr ? pAudio->CreateSound(pszName, nullptr) : nullptr;
  if (!m_pSound) return;
  m_pSound->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
  m_pSound->SetVolume(1.0f, true);
  m_pSound->Play(-1);
}

// Compares the index alone; the type part of the XID plays no role.
void cVI2_2DAni::LogIndexReference(XID id, uint16_t uIndex, const char* pszLabel) const {
  if (uIndex == id.GetIndex()) WriteReferenceLine(pszLabel);
}

// Index 0 stands for no item and is never remapped. Without a system or a current scene the index
// comes back unchanged.
uint16_t cVI2_2DAni::RemapIndex(uint16_t uIndex) {
  const cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const cVI2_2DScene* pScene = pSystem ? pSystem->m_pCurrentScene : nullptr;
  if (uIndex == 0 || !pScene) return uIndex;
  return static_cast<uint16_t>(pScene->RemapIndex(uIndex));
}

void cVI2_2DAni::WriteReferenceLine(const char* pszLabel) const {
  const cVI2_2DP* pItem = GetItem();
  // Held in a local so that the text outlives the c_str() pointer passed to the log below.
  const std::string strEvent = m_pOwner ? m_pOwner->Describe() : std::string();
  const char* pszType = "";
  if (pItem) {
    if (XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance())
      pszType = pTypes->GetTypeRecord(pItem->GetID().GetType()).szDisplayName;
  }
  // A missing event, item or label is logged as an empty field, and a missing item as index 0, so
  // a detached command can still be logged.
  cVUZ_Paths::GetInstance()->GetInfoLog().InfoF(
      "Event [%s] --> Ani: %s --> Time [%d] --> Item: [%s][%s][%d]", strEvent.c_str(),
      pszLabel ? pszLabel : "", WholeTicks(m_time_start), pszType, pItem ? pItem->GetName() : "",
      pItem ? static_cast<int32_t>(pItem->GetID().GetIndex()) : 0);
}

// The index is 64 bits wide so that negative and oversized values are caught by the range check
// before the cast to unsigned. Valid indices run from 1 to kMaxItems - 1.
cVI2_2DP* cVI2_2DAni::SceneItem(int64_t iIndex) const {
  const cVI2_2DP* pOwner = GetItem();
  const cVI2_2DScene* pScene = pOwner ? pOwner->GetOwnerScene() : nullptr;
  if (!pScene || iIndex <= 0 || iIndex >= cVI2_2DScene::kMaxItems) return nullptr;
  return pScene->GetItem(static_cast<uint32_t>(iIndex));
}

// Receiver 0 means the command's own item. Any other value is looked up in the scene, where a
// negative or too large one gives null.
cVI2_2DP* cVI2_2DAni::ReceiverOrOwner(int64_t iReceiver) const {
  return iReceiver == 0 ? GetItem() : SceneItem(iReceiver);
}

cVI2_2DEvent* cVI2_2DAni::ItemEvent(const cVI2_2DP* pItem, int32_t iMessage) {
  const cVI2_2DEventSys* pEvents = pItem ? pItem->GetEventSystem() : nullptr;
  return pEvents ? pEvents->HandlerGet(iMessage) : nullptr;
}

// No system counts as not running.
bool cVI2_2DAni::FlowIsRunning() {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  return pSystem && pSystem->GetClock().IsRunning();
}

// Compares at full width: an index of 65541 does not wrap to 5 and match item 5.
void cVI2_2DAni::LogHeldIndex(XID id, int64_t iIndex, const char* pszLabel) const {
  if (iIndex == id.GetIndex()) WriteReferenceLine(pszLabel);
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are the largest floats that fit
// an int32_t; converting a float beyond that range is undefined behaviour.
int32_t cVI2_2DAni::WholeTicks(float fTime) {
  // Only NaN differs from itself; it becomes tick 0.
  if (!(fTime == fTime)) return 0;
  if (fTime >= 2147483520.0f) return 2147483520;
  if (fTime <= -2147483520.0f) return -2147483520;
  return static_cast<int32_t>(fTime);
}

// Tests the end of the window on whole ticks, and the end itself is outside. With start 10 and
// length 5, time 14.9 counts as 14 and leaves 1 tick, so it is active; time 15 leaves 0 and is
// not.
bool cVI2_2DAni::IsActiveAt(float fTime) const {
  const int32_t iElapsed = WholeTicks(static_cast<float>(WholeTicks(fTime)) - m_time_start);
  return WholeTicks(m_length - static_cast<float>(iElapsed)) > 0;
}

// The base command has no effect and lets the event carry on.
int32_t cVI2_2DAni::Execute(float, float) { return VI2ANI_RESULT_CONTINUE; }

// Finds the top speed of a move that speeds up until fIn, runs evenly until fOut and slows down
// until the end. Both fractions are measured from the start of the window. The two ramps cover
// half the distance of even speed, hence the 0.5. With length 100 and fractions 0.25 and 0.75, fD
// is 75, so going from 0 to 150 gives a rate of 2.
bool cVI2_2DAni::EasedRate(const float* pStart, const float* pEnd, int32_t n, float* pOut) const {
  if (!pStart || !pEnd) return false;
  const float fT = m_length;
  const float fIn = static_cast<float>(WholeTicks(GetMaxVelInTime() * fT));
  const float fOut = static_cast<float>(WholeTicks(GetMaxVelOutTime() * fT));
  const float fD = fT - ((fT - fOut) + fIn) * 0.5f;
  for (int32_t i = 0; i < n; ++i) pOut[i] = fD != 0.0f ? (pEnd[i] - pStart[i]) / fD : 0.0f;
  // False with zeroed rates means there is no time to move in. With a null start or end, pOut is
  // not written at all.
  return fD != 0.0f;
}

// Gives the value at a time by adding up the distance covered under the speed profile of
// EasedRate. It fails, leaving pOut alone, only when the start or end value is null. At most four
// components fit afRate.
bool cVI2_2DAni::EasedValue(float fTime, const float* pStart, const float* pEnd, int32_t n,
                            float* pOut) const {
  if (!pStart || !pEnd) return false;
  const float fT = m_length;
  float afRate[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // A window without duration (or ease fractions that leave none) has
  // nothing to ease through: it answers its end value.
  if (fTime > m_time_start + fT || fT == 0.0f || !EasedRate(pStart, pEnd, n, afRate)) {
    // A window without duration still answers its start value before its start time, then jumps to
    // the end value.
    if (fTime < m_time_start) {
      for (int32_t i = 0; i < n; ++i) pOut[i] = pStart[i];
    } else {
      for (int32_t i = 0; i < n; ++i) pOut[i] = pEnd[i];
    }
    return true;
  }
  if (fTime < m_time_start) {
    for (int32_t i = 0; i < n; ++i) pOut[i] = pStart[i];
    return true;
  }
  const float fX = fTime - m_time_start;
  const float fTin = GetMaxVelInTime() * fT;
  const float fTout = GetMaxVelOutTime() * fT;
  // With start 0, end 150, length 100 and fractions 0.25 and 0.75 the rate is 2: the value is 4 at
  // tick 10, 25 at tick 25, 75 at tick 50, 125 at tick 75 and 146 at tick 90.
  for (int32_t i = 0; i < n; ++i) {
    const float fV = afRate[i];
    if (fX >= fTin && fX <= fTout) {
      // The first term is the distance covered while speeding up, the second the even run since
      // then.
      pOut[i] = pStart[i] + fTin * 0.5f * fV + fV * (fX - fTin);
    } else if (fX < fTin) {
      pOut[i] = pStart[i];
      if (fX != 0.0f) pOut[i] += fX * fX * 0.5f * (fV / fTin);
    } else {
      // The slowing part is measured back from the end, so the last tick lands exactly on the end
      // value without rounding drift.
      const float fD = fT - fX;
      pOut[i] = pEnd[i];
      // The second test avoids dividing by zero when the slowing phase has no length.
      if (fD != 0.0f && fT - fTout != 0.0f) pOut[i] -= fD * fD * 0.5f * (fV / (fT - fTout));
    }
  }
  return true;
}

bool cVI2_2DAni::GetVec2Rate(float (&afOut)[2]) const {
  return EasedRate(GetStartVec2(), GetEndVec2(), 2, afOut);
}
bool cVI2_2DAni::GetVec3Rate(float (&afOut)[3]) const {
  return EasedRate(GetStartVec3(), GetEndVec3(), 3, afOut);
}
// Always true: a missing colour or a window without duration counts as a rate of zero, whereas the
// vector versions pass the failure on.
bool cVI2_2DAni::GetColourRate(float (&afOut)[4]) const {
  if (!EasedRate(GetStartColour(), GetEndColour(), 4, afOut))
    afOut[0] = afOut[1] = afOut[2] = afOut[3] = 0.0f;
  return true;
}
bool cVI2_2DAni::GetColourRate(float (&afOut)[4], int32_t iIndex) const {
  if (!EasedRate(GetStartColour(iIndex), GetEndColour(iIndex), 4, afOut))
    afOut[0] = afOut[1] = afOut[2] = afOut[3] = 0.0f;
  return true;
}
bool cVI2_2DAni::GetVec2At(float fTime, float (&afOut)[2]) const {
  return EasedValue(fTime, GetStartVec2(), GetEndVec2(), 2, afOut);
}
bool cVI2_2DAni::GetVec3At(float fTime, float (&afOut)[3]) const {
  return EasedValue(fTime, GetStartVec3(), GetEndVec3(), 3, afOut);
}
bool cVI2_2DAni::GetColourAt(float fTime, float (&afOut)[4]) const {
  return EasedValue(fTime, GetStartColour(), GetEndColour(), 4, afOut);
}
bool cVI2_2DAni::GetColourAt(float fTime, float (&afOut)[4], int32_t iIndex) const {
  return EasedValue(fTime, GetStartColour(iIndex), GetEndColour(iIndex), 4, afOut);
}

bool cVI2_2DAni::SaveJSON(Json::Value& value) const {
  // LoadJSON does not read this back, since an object's class is settled when it is made; it is
  // the number Create takes.
  value["aniType"] = static_cast<int>(GetAniType());
  value["m_time_start"] = static_cast<double>(m_time_start);
  value["m_length"] = static_cast<double>(m_length);
  value["m_editor_active"] = m_editor_active;
  return true;
}

// Takes the times as read, without the whole-tick cut of SetStartTime and SetEndTime.
bool cVI2_2DAni::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  m_time_start = Float(Member(value, "m_time_start"));
  m_length = Float(Member(value, "m_length"));
  m_editor_active = Bool(Member(value, "m_editor_active"));
  return true;
}

// The length stays, so the whole window moves. To set both ends, call this before SetEndTime,
// which works out the length from the start.
void cVI2_2DAni::SetStartTime(float fTime) {
  if (m_pOwner) m_pOwner->MarkLengthDirty();
  m_time_start = static_cast<float>(WholeTicks(fTime));
}

void cVI2_2DAni::SetEndTime(float fTime) {
  if (m_pOwner) m_pOwner->MarkLengthDirty();
  // The subtraction is done in 64 bits because two clamped times of opposite sign can lie further
  // apart than an int32_t holds.
  m_length = static_cast<float>(static_cast<int64_t>(WholeTicks(fTime)) - WholeTicks(m_time_start));
  // The length is at least one tick, even for an end before the start: start 10 and end 25 give
  // 15, while start 10 and end 8 give 1.
  if (m_length <= 1.0f) m_length = 1.0f;
}

// Null until the command belongs to an event; the other lookups build on this and pass the null
// on.
cVI2_2DP* cVI2_2DAni::GetItem() const { return m_pOwner ? m_pOwner->GetOwner() : nullptr; }

cVI2_2DEventSys* cVI2_2DAni::GetEventSystem() const {
  cVI2_2DP* pItem = GetItem();
  return pItem ? pItem->GetEventSystem() : nullptr;
}

// Both times handed to the event are this command's end. The method is const because it changes
// the event, not the command.
void cVI2_2DAni::JumpToEnd() const {
  if (m_pOwner) m_pOwner->SetTimes(GetEndTime(), GetEndTime());
}

void cVI2_2DAni::StopAndRewindEvent() const {
  if (m_pOwner) m_pOwner->StopAndRewind();
}
