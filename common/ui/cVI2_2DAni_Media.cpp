/*
 * Starts, stops and waits for sounds, movies and Qeb animations from an item's timeline. The movie
 * and Qeb commands act on the owning item and do nothing when it is of another kind, while
 * PlaySound holds its own sound instance. Starting and waiting need the 2-D system's flow to run.
 * The waiting commands answer HOLD until the item reports its end and then jump past their window,
 * so a timeline places them after the command that starts the playback.
 */
#include "common/ui/cVI2_2DAni_Media.h"

#include <json/json.h>

#include <cstring>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xsound/XAudioManager.h"

namespace cVI2_2DAni_MediaDetail {
using cVI2_JsonRead::Bool;
using cVI2_JsonRead::Member;
using cVI2_JsonRead::UInt;

// Written to the item before its animation is changed, both on play and on stop.
constexpr float kNoTimeMarker = -999.0f;

// The owning item when it is of the kind a media command drives.
cVI2_2DP* ItemOfKind(const cVI2_2DAni& command, uint16_t uType) {
  cVI2_2DP* pItem = command.GetItem();
  return pItem && pItem->GetType() == uType ? pItem : nullptr;
}

// The sound event of that name, placed at the origin at full volume and
// started; null when the audio output cannot make it.
XSoundInstancePtr StartEvent(const char* pszName) {
  // A missing audio manager and a null or empty name end in null as well, so callers need just one
  // test. Position and volume are set before Play, so the sound starts with them.
  IXAudioManager* pAudio = QebGetAudioManager();
  XSoundInstancePtr pSound = pAudio && pszName && *pszName ? pAudio->CreateSound(pszName, nullptr) : nullptr;
  if (!pSound) return nullptr;
  pSound->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
  pSound->SetVolume(1.0f, true);
  pSound->Play(-1);
  return pSound;
}

void ReadText(const Json::Value& value, const char* pszKey, cVUZ_String& str) {
  const Json::Value& text = Member(value, pszKey);
  // A missing key or a value that is not a string leaves str as it was; a caller that wants it
  // empty has to clear it first.
  if (text.isString()) str = text.asCString();
}
}  // namespace cVI2_2DAni_MediaDetail

using namespace cVI2_2DAni_MediaDetail;

// --- PlaySound
cVI2_2DAni_PlaySound::~cVI2_2DAni_PlaySound() { StopPlaying(); }

// The playing instance is not handed on: the clone starts silent and makes its own sound.
cVI2_2DAni* cVI2_2DAni_PlaySound::Clone() const {
  auto* pClone = new cVI2_2DAni_PlaySound();
  pClone->AssignBase(*this);
  pClone->m_EventName = m_EventName;
  pClone->m_bLoop = m_bLoop;
  return pClone;
}

void cVI2_2DAni_PlaySound::Reset() {
  // Stopped first, so that no sound plays on for a command that has lost its name.
  StopPlaying();
  cVI2_2DAni::Reset();
  m_EventName = cVUZ_String();
  m_bLoop = false;
}

// Stops the sound and hands the instance to the audio manager for a later release. Release then
// empties m_pPlaying, also when there is no manager; Execute relies on that to start the sound
// again. It is const because IsActiveAt calls it.
void cVI2_2DAni_PlaySound::StopPlaying() const {
  if (!m_pPlaying) return;
  m_pPlaying->StopImmediately();
  if (IXAudioManager* pAudio = QebGetAudioManager())
    pAudio->AddPendingRelease(std::move(m_pPlaying));
  m_pPlaying.Release();
}

// This query has a side effect: the base answers false once the window is over, and the sound is
// cut off then. Before the window it answers true, so nothing is stopped.
bool cVI2_2DAni_PlaySound::IsActiveAt(float fTime) const {
  if (cVI2_2DAni::IsActiveAt(fTime)) return true;
  StopPlaying();
  return false;
}

int32_t cVI2_2DAni_PlaySound::Execute(float, float) {
  // Once a window: a name the output cannot make is tried on each pass.
  if (!FlowIsRunning() || m_pPlaying) return VI2ANI_RESULT_CONTINUE;
  // The instance is kept even after the sound has run out by itself, so it is not started a second
  // time until StopPlaying has emptied the pointer.
  m_pPlaying = StartEvent(m_EventName.c_str());
  return VI2ANI_RESULT_CONTINUE;
}

void cVI2_2DAni_PlaySound::Stop() { StopPlaying(); }

// Fits the window to the sound. The event is started as a probe only to ask for its length and is
// stopped again at the end; an empty name or an event that cannot be made leaves the window as it
// was.
void cVI2_2DAni_PlaySound::SetEventName(const char* pszName) {
  m_EventName = pszName;
  if (m_EventName.IsEmpty()) return;
  XSoundInstancePtr pProbe = StartEvent(m_EventName.c_str());
  if (!pProbe) return;
  const int32_t iLengthMs = pProbe->GetLengthMs();
  // A length of -1 gets the fixed open length. Otherwise the added 0.5 turns the truncation of
  // WholeTicks into rounding: a sum of 12.7 becomes 13.2 and ends at 13.
  const float fEnd = iLengthMs == -1 ? m_time_start + kOpenLength
                                     : static_cast<float>(WholeTicks(m_time_start + static_cast<float>(iLengthMs) /
                                                                                         1000.0f * 50.0f + 0.5f));
  SetEndTime(fEnd);
  // The command's own sound may still be the one of the old name; stopping it lets the next
  // Execute start the new one.
  Stop();
  pProbe->StopImmediately();
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->AddPendingRelease(std::move(pProbe));
}

bool cVI2_2DAni_PlaySound::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  if (m_EventName.IsNotEmpty()) value["m_EventName"] = m_EventName.c_str();
  value["m_bLoop"] = m_bLoop;
  return true;
}

bool cVI2_2DAni_PlaySound::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  // SaveJSON leaves the key out for an empty name, so the old name has to be cleared before
  // reading.
  m_EventName = cVUZ_String();
  ReadText(value, "m_EventName", m_EventName);
  m_bLoop = Bool(Member(value, "m_bLoop"));
  return true;
}

// --- PlayVideo
cVI2_2DAni* cVI2_2DAni_PlayVideo::Clone() const {
  auto* pClone = new cVI2_2DAni_PlayVideo();
  pClone->AssignBase(*this);
  pClone->m_uResID = m_uResID;
  pClone->m_SubtitleFile = m_SubtitleFile;
  return pClone;
}

void cVI2_2DAni_PlayVideo::Reset() {
  cVI2_2DAni::Reset();
  m_uResID = 0;
  m_SubtitleFile = cVUZ_String();
}

int32_t cVI2_2DAni_PlayVideo::Execute(float fTime, float) {
  cVI2_2DP* pMovie = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_VIDEO) : nullptr;
  if (!pMovie) return VI2ANI_RESULT_CONTINUE;
  // Only the file's own name: the movie item builds the path itself.
  const char* pszSubtitles = m_SubtitleFile.c_str();
  // Each separator moves the start behind it, so the last one counts: "ui/subs/intro.txt" gives
  // "intro.txt", and a name without separators stays whole.
  for (const char* p = pszSubtitles; *p; ++p)
    if (*p == '\\' || *p == '/') pszSubtitles = p + 1;
  pMovie->SetMovieSubtitleFile(pszSubtitles);
  pMovie->SetMovieResource(XID::FromU32(m_uResID));
  // Entered late, the movie starts further in: with a window from 30 and a time of 45 the offset
  // is 15 ticks.
  pMovie->SetMoviePlaybackOffset(fTime - m_time_start);
  return VI2ANI_RESULT_CONTINUE;
}

// Unlike Execute this does not ask whether the flow runs, so a movie can be stopped after the flow
// has halted.
void cVI2_2DAni_PlayVideo::Stop() {
  cVI2_2DP* pMovie = ItemOfKind(*this, VI2UI_TYPE_VIDEO);
  if (!pMovie) return;
  // Stopping may take more than one try; a movie that never stops must not
  // hold the UI here for ever.
  for (int32_t iTries = 0; iTries < 64 && pMovie->IsMoviePlaying(); ++iTries) pMovie->SetMovieResource(XID());
}

bool cVI2_2DAni_PlayVideo::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  // The key differs from the field's name; LoadJSON reads the same spelling.
  value["m_resid"] = m_uResID;
  if (m_SubtitleFile.IsNotEmpty()) value["m_SubtitleFile"] = m_SubtitleFile.c_str();
  return true;
}

bool cVI2_2DAni_PlayVideo::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uResID = UInt(Member(value, "m_resid"));
  ReadText(value, "m_SubtitleFile", m_SubtitleFile);
  return true;
}

// --- StopVideo and HasVideoFinished
cVI2_2DAni* cVI2_2DAni_StopVideo::Clone() const {
  auto* pClone = new cVI2_2DAni_StopVideo();
  pClone->AssignBase(*this);
  return pClone;
}

int32_t cVI2_2DAni_StopVideo::Execute(float, float) {
  // An empty id as the resource is the request to stop.
  if (cVI2_2DP* pMovie = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_VIDEO) : nullptr)
    pMovie->SetMovieResource(XID());
  return VI2ANI_RESULT_CONTINUE;
}

cVI2_2DAni* cVI2_2DAni_HasVideoFinished::Clone() const {
  auto* pClone = new cVI2_2DAni_HasVideoFinished();
  pClone->AssignBase(*this);
  return pClone;
}

// Without a movie item there is nothing to wait for and the timeline goes on. The jump after the
// end spares it the rest of the window.
int32_t cVI2_2DAni_HasVideoFinished::Execute(float, float) {
  const cVI2_2DP* pMovie = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_VIDEO) : nullptr;
  if (!pMovie) return VI2ANI_RESULT_CONTINUE;
  if (pMovie->IsMoviePlaying()) return VI2ANI_RESULT_HOLD;
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

// --- PlayQebAni, StopQebAni and HasQebFinished
cVI2_2DAni* cVI2_2DAni_PlayQebAni::Clone() const {
  auto* pClone = new cVI2_2DAni_PlayQebAni();
  pClone->AssignBase(*this);
  pClone->m_uAniID = m_uAniID;
  pClone->m_bLooping = m_bLooping;
  return pClone;
}

void cVI2_2DAni_PlayQebAni::Reset() {
  cVI2_2DAni::Reset();
  m_uAniID = 0;
  m_bLooping = true;
}

int32_t cVI2_2DAni_PlayQebAni::Execute(float, float) {
  const XID animation = XID::FromU32(m_uAniID);
  cVI2_2DP* pItem = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_QEB) : nullptr;
  // An invalid id leaves the item's present animation untouched; stopping is the work of
  // StopQebAni.
  if (!pItem || !animation.IsValid()) return VI2ANI_RESULT_CONTINUE;
  pItem->SetQebTimeMarker(kNoTimeMarker);
  pItem->SetQebAnimationID(animation);
  pItem->SetQebPlaybackTime(0.0f);
  pItem->SetQebLooping(m_bLooping);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_PlayQebAni::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_AniID"] = m_uAniID;
  value["m_bLooping"] = m_bLooping;
  return true;
}

bool cVI2_2DAni_PlayQebAni::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uAniID = UInt(Member(value, "m_AniID"));
  m_bLooping = Bool(Member(value, "m_bLooping"));
  return true;
}

cVI2_2DAni* cVI2_2DAni_StopQebAni::Clone() const {
  auto* pClone = new cVI2_2DAni_StopQebAni();
  pClone->AssignBase(*this);
  return pClone;
}

int32_t cVI2_2DAni_StopQebAni::Execute(float, float) {
  cVI2_2DP* pItem = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_QEB) : nullptr;
  if (!pItem) return VI2ANI_RESULT_CONTINUE;
  pItem->SetQebTimeMarker(kNoTimeMarker);
  // The empty id takes the animation away; the item's looping flag stays as it was.
  pItem->SetQebAnimationID(XID());
  pItem->SetQebPlaybackTime(0.0f);
  return VI2ANI_RESULT_CONTINUE;
}

cVI2_2DAni* cVI2_2DAni_HasQebFinished::Clone() const {
  auto* pClone = new cVI2_2DAni_HasQebFinished();
  pClone->AssignBase(*this);
  return pClone;
}

int32_t cVI2_2DAni_HasQebFinished::Execute(float, float) {
  const cVI2_2DP* pItem = FlowIsRunning() ? ItemOfKind(*this, VI2UI_TYPE_QEB) : nullptr;
  if (!pItem) return VI2ANI_RESULT_CONTINUE;
  // Holds pass after pass until the item reports the end, in the same way as HasVideoFinished.
  if (!pItem->HasQebAnimationFinished()) return VI2ANI_RESULT_HOLD;
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}
