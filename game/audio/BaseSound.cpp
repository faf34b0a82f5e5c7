/*
 * Turns an owner's requests into audio output while keeping two kinds of state apart: the byte
 * block m_Ld, which is saved, compared and restored, and the audio instance, which is not.
 * Requests fill queue slots; LogicUpdate counts down their delays, runs the due ones in slot order
 * through Start and StopNow, and frees them. Writes made outside the update go through SetLogical
 * or WriteBlock, so a call that changes no byte leaves the block unmarked. Suspend runs queued
 * stops itself, and PostRestoreSnapshot brings the instance back in line with a restored block
 * without altering a byte of it.
 */
#include "game/audio/BaseSound.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsound/XAudioManager.h"

static const QebClassInfo s_BaseSoundInfo = {
    "BaseSound", 0, sizeof(BaseSound), &CLSID_BaseSound, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
// Create tests a new object's class against this record before it casts the pointer.
XEntityClass BaseSound::c_class(&s_BaseSoundInfo, &BaseEntity::c_class, &QebCreateTracked<BaseSound>,
                                kCategoryEntity, nullptr);

// The block is copied, compared and restored as raw bytes, so its layout is part of the data
// format. The queue ends at 64 + 5 * 24 = 184, and the flag there is followed by three padding
// bytes before m_Follow at 188.
static_assert(sizeof(BaseSound::SoundOp) == 24);
static_assert(offsetof(BaseSound::Data, m_Ops) == 64);
static_assert(offsetof(BaseSound::Data, m_bPlaying) == 184);
static_assert(offsetof(BaseSound::Data, m_Follow) == 188);
static_assert(offsetof(BaseSound::Data, m_Position) == 196);
static_assert(offsetof(BaseSound::Data, m_fVolume) == 208);
static_assert(offsetof(BaseSound::Data, m_UpdateCounter) == 212);
static_assert(offsetof(BaseSound::Data, m_ParameterName) == 216);
static_assert(offsetof(BaseSound::Data, m_fStartTime) == 236);
static_assert(sizeof(BaseSound::Data) == BaseSound::kOwnDataSize);

namespace BaseSoundTags {
// The first letter sits in the lowest byte, which gives 0x33736F50.
constexpr uint32_t kPos3 = static_cast<uint32_t>('P') | (static_cast<uint32_t>('o') << 8) |
                           (static_cast<uint32_t>('s') << 16) | (static_cast<uint32_t>('3') << 24);
}  // namespace BaseSoundTags

BaseSound::BaseSound() {
  // Every byte of the block (padding included) is defined.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  // Zero is kOp_Play, so the cleared block would otherwise hold five queued plays.
  for (SoundOp& op : m_Ld.m_Ops) FreeOp(op);
  // LogicUpdate looks up any other value as an object to follow.
  m_Ld.m_Follow[0] = Trackable::kInvalidIndex;
  m_Ld.m_Follow[1] = 0;
  m_Ld.m_Position = XVector3f{0.0f, 0.0f, 0.0f};
  m_Ld.m_fVolume = 1.0f;
  EnableDeferredSuspend();
}

BaseSound::~BaseSound() = default;

// Reads zero while there is no task manager.
float BaseSound::Now() const {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}

// Returns null when the class cannot be created or the object is of another kind. The parent may
// be null; the sound is then held only by the returned pointer.
QebPtr<BaseSound> BaseSound::Create(const char* pszSoundID, TaskObject* pParent) {
  QebPtr<BaseSound> pSound;
  IXUnknown* pUnknown = QebCreateObject(CLSID_BaseSound);
  if (pUnknown == nullptr) return pSound;
  // This reference keeps the object alive through the query and is dropped only after pSound has
  // been assigned.
  pUnknown->AddRef();
  IXTypedObject* pTyped = nullptr;
  if (pUnknown->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped)) >= 0 && pTyped != nullptr &&
      pTyped->GetClass() != nullptr && pTyped->GetClass()->IsKindOf(&BaseSound::c_class))
    pSound = static_cast<BaseSound*>(static_cast<IXSerializable*>(pTyped));
  if (pTyped != nullptr) pTyped->Release();
  pUnknown->Release();
  if (pSound == nullptr) return pSound;
  if (pParent != nullptr) pParent->AddChild(pSound.Get());
  pSound->SetSoundID(pszSoundID);
  return pSound;
}

// Resets the id, parameter, queue, position and playing state. Volume, followed object and update
// counter keep their values.
void BaseSound::Initialize() {
  TaskObject::Initialize();
  MarkLogicalDataWritten();
  // An id set before Initialize is lost, so SetSoundID has to come after it.
  m_Ld.m_Name[0] = '\0';
  std::memset(m_Ld.m_ParameterName, 0, sizeof(m_Ld.m_ParameterName));
  m_Ld.m_fParameterValue = 0.0f;
  m_Ld.m_bPlaying = false;
  m_Ld.m_fStartTime = 0.0f;
  for (SoundOp& op : m_Ld.m_Ops) FreeOp(op);
  m_Ld.m_Position = XVector3f{0.0f, 0.0f, 0.0f};
  m_fEndTime = 0.0f;
}

// Null without an audio manager; Start copes with that and still sets the playing flag.
XSoundInstancePtr BaseSound::CreateInstance(const char* pszSoundID) {
  IXAudioManager* pAudio = QebGetAudioManager();
  return pAudio != nullptr ? pAudio->CreateSound(pszSoundID, nullptr) : nullptr;
}

// Clears every field, not just the kind, so that a free slot has the same bytes whatever it held
// before. Leftover values would make equal queues compare as different.
void BaseSound::FreeOp(SoundOp& op) {
  op.m_Kind = kOp_Free;
  op.m_Data[0] = op.m_Data[1] = op.m_Data[2] = 0.0f;
  op.m_Argument = 0;
  op.m_Delay = 0;
}

// Compares the bytes from before and after the whole write. A slot that is filled and freed again
// within one call therefore leaves no mark if nothing else changed.
template <class Write>
void BaseSound::WriteBlock(Write&& write) {
  Data was;
  std::memcpy(static_cast<void*>(&was), &m_Ld, sizeof(was));
  write();
  if (std::memcmp(&was, &m_Ld, sizeof(was)) != 0) MarkLogicalDataWritten();
}

void BaseSound::SetSoundID(const char* pszSoundID) {
  const char* pszNew = pszSoundID != nullptr ? pszSoundID : "";
  if (std::strlen(pszNew) + 1 > sizeof(m_Ld.m_Name))
    QebAssertFailed("BaseSound", __LINE__, "ZadStrlen(SoundID) + 1 <= sizeof(Sn.m_Name)");
  // An id that does not fit is cut to its first 63 characters. The whole
  // block is logical data: the bytes after the id are zero.
  char szNew[sizeof(m_Ld.m_Name)] = {};
  std::snprintf(szNew, sizeof(szNew), "%s", pszNew);
  // The instance survives when the id stays the same or is blanked, and is dropped when it
  // changes: "a" to "a" or to "" keeps it, "a" to "b" releases it so that the next Start creates
  // one for "b".
  const bool bKeep = m_Ld.m_Name[0] != '\0' && (szNew[0] == '\0' || std::strcmp(szNew, m_Ld.m_Name) == 0);
  if (m_pInstance != nullptr && !bKeep) m_pInstance.Release();
  SetLogical(m_Ld.m_Name, szNew);
}

// Uses the first slot that is free or holds a stop, passing over positions and volumes. A play met
// first wins, so a second call before the update is ignored along with its position and delay.
// With no usable slot the call asserts and is dropped.
void BaseSound::PlayAt(const XVector2f& vPosition, uint32_t uDelay) {
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind == kOp_Play) return;  // one play at a time
    if (op.m_Kind != kOp_Free && op.m_Kind != kOp_Stop) continue;
    // A play that replaces a queued stop stops the current sound that way.
    const int32_t iArgument = op.m_Kind == kOp_Free ? 1 : op.m_Argument;
    SetLogical(op, SoundOp{kOp_Play, {vPosition.x, vPosition.y, 0.0f}, iArgument, uDelay});
    return;
  }
  QebAssertFailed("BaseSound", __LINE__, "0 && \"Sound operation queue is full!\"");
}

// Uses the first slot that is free or holds a play or a stop. Overwriting a queued play cancels
// it, while a stop already there only takes the new stop type.
void BaseSound::Stop(int32_t iStopType) {
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind != kOp_Stop && op.m_Kind != kOp_Play && op.m_Kind != kOp_Free) continue;
    // A stopped sound told to stop again while suspended ends as it was:
    // the block is compared whole, not write by write.
    WriteBlock([&] {
      if (op.m_Kind != kOp_Stop) {
        op.m_Kind = kOp_Stop;
        op.m_Data[0] = op.m_Data[1] = op.m_Data[2] = 0.0f;
        op.m_Delay = 0;
      }
      op.m_Argument = iStopType;
      // A suspended sound has no update to run the stop in (its owner left
      // play before it asked): it runs now, at once, or the sound would be
      // left playing.
      if ((GetFlags() & kSuspended) != 0) RunQueuedStops(XSoundInstance::kStopImmediate);
    });
    return;
  }
  QebAssertFailed("BaseSound", __LINE__, "0 && \"Sound operation queue is full!\"");
}

// Only the stops are run and freed; other queued operations keep their slots for a later update.
void BaseSound::RunQueuedStops(int32_t iStopType) {
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind != kOp_Stop) continue;
    StopNow(iStopType);
    FreeOp(op);
  }
}

// A queued position met first is overwritten, so repeated calls between two updates share one slot
// and the newest position counts.
void BaseSound::SetPosition(const XVector3f& vPosition) {
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind != kOp_Free && op.m_Kind != kOp_SetPosition) continue;
    SetLogical(op, SoundOp{kOp_SetPosition, {vPosition.x, vPosition.y, vPosition.z}, 0, 0});
    return;
  }
  QebAssertFailed("BaseSound", __LINE__, "0 && \"Sound operation queue is full!\"");
}

// Takes a free slot for each call and does not merge with a volume already queued; the slot stays
// used until the update runs it.
void BaseSound::SetVolume(float fVolume) {
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind != kOp_Free) continue;
    SetLogical(op, SoundOp{kOp_SetVolume, {fVolume, op.m_Data[1], op.m_Data[2]}, op.m_Argument, 0});
    return;
  }
  QebAssertFailed("BaseSound", __LINE__, "0 && \"Sound operation queue is full!\"");
}

// Bypasses the queue: the block holds one name and value, a later call replaces both, and the
// pending flag makes LogicUpdate send them once there is an instance. An empty or null name clears
// the flag, and a long name is cut to 15 characters.
void BaseSound::SetParameter(const char* pszName, float fValue) {
  const char* pszSafe = pszName != nullptr ? pszName : "";
  if (std::strlen(pszSafe) + 1 > sizeof(m_Ld.m_ParameterName))
    QebAssertFailed("BaseSound", __LINE__, "ZadStrlen(pszParameter) + 1 <= sizeof(name)");
  char szName[sizeof(m_Ld.m_ParameterName)] = {};
  std::strncpy(szName, pszSafe, sizeof(szName) - 1);
  SetLogical(m_Ld.m_ParameterName, szName);
  SetLogical(m_Ld.m_fParameterValue, fValue);
  SetFlag(kFlag_ParameterPending, m_Ld.m_ParameterName[0] != '\0');
}

// The flag decides first, so a queued stop does not count until it has run. Otherwise the last
// play or stop slot without a delay decides: a play queued with delay 0 already counts as playing,
// one with delay 1 does not yet.
bool BaseSound::IsPlaying() const {
  if (m_Ld.m_bPlaying) return true;
  for (uint32_t u = kNumOps; u-- > 0;) {
    const SoundOp& op = m_Ld.m_Ops[u];
    if (op.m_Delay != 0) continue;
    if (op.m_Kind == kOp_Stop) return false;
    if (op.m_Kind == kOp_Play) return true;
  }
  return false;
}

// Without an instance the pending flag stays set, so the value is sent in a later update.
void BaseSound::SendParameter() {
  if (m_pInstance == nullptr || m_Ld.m_ParameterName[0] == '\0') return;
  m_pInstance->SetParameterByIndex(m_pInstance->FindParameter(m_Ld.m_ParameterName), m_Ld.m_fParameterValue);
  SetFlag(kFlag_ParameterPending, false);
}

void BaseSound::SendPositionAndVolume() {
  if (m_pInstance == nullptr) return;
  m_pInstance->SetPosition(m_Ld.m_Position);
  m_pInstance->SetVolume(m_Ld.m_fVolume, true);
}

// In simulation or without an id this returns early and leaves the playing flag as it was.
void BaseSound::Start() {
  if (IsInSimulation() || m_Ld.m_Name[0] == '\0') return;
  const bool bExisted = m_pInstance != nullptr;
  if (!bExisted) m_pInstance = CreateInstance(m_Ld.m_Name);
  if (m_pInstance != nullptr) {
    // Undoes a pause that Suspend may have left on a reused instance.
    m_pInstance->Resume();
    // Only a reused instance is replaced after a failed Play; one created just above is not tried
    // twice.
    if (FAILED(m_pInstance->Play(m_iPlayArgument)) && bExisted) {
      // A stale instance: make the sound anew and bring it up to date.
      m_pInstance = CreateInstance(m_Ld.m_Name);
      if (m_pInstance != nullptr) {
        m_pInstance->Play(m_iPlayArgument);
        SendPositionAndVolume();
        SendParameter();
      }
    }
  }
  if (m_pInstance != nullptr) {
    const int32_t iLengthMs = m_pInstance->GetLengthMs();
    // A length of 2500 ms started at 10.0 gives an end time of 12.5. A looping sound, or one that
    // reports no length, gets end time 0 and plays until it is stopped.
    if (iLengthMs != 0 && iLengthMs != XSoundInstance::kLengthLooping) {
      const float fNow = Now();
      m_Ld.m_fStartTime = fNow;
      m_fEndTime = fNow + static_cast<float>(iLengthMs) / 1000.0f;
      m_Ld.m_bPlaying = true;
      return;
    }
    m_fEndTime = 0.0f;
  }
  // Set even without an instance, so the logical state does not depend on whether there is audio
  // output.
  m_Ld.m_bPlaying = true;
}

// Clears the playing flag whether or not an instance is sounding. An instance that refuses to stop
// is released, and the next Start creates a new one.
void BaseSound::StopNow(int32_t iStopType) {
  if (m_pInstance != nullptr && m_pInstance->IsPlaying()) {
    bool bStopped = true;
    switch (iStopType) {
      case XSoundInstance::kStopImmediate:
        bStopped = SUCCEEDED(m_pInstance->StopImmediately());
        break;
      case XSoundInstance::kStopFadeOut:
        bStopped = SUCCEEDED(m_pInstance->Stop());
        break;
      case XSoundInstance::kStopKeyOff:
        // An event without a key-off stops at once.
        bStopped = SUCCEEDED(m_pInstance->KeyOff()) || SUCCEEDED(m_pInstance->StopImmediately());
        break;
      default:
        break;
    }
    if (!bStopped) m_pInstance.Release();
  }
  m_Ld.m_bPlaying = false;
}

float BaseSound::LogicUpdate(float fLogicalTime) {
  // Marked up front without a comparison, because the counter changes the block in every update
  // and the helpers called below do not mark.
  MarkLogicalDataWritten();
  ++m_Ld.m_UpdateCounter;
  for (SoundOp& op : m_Ld.m_Ops) {
    if (op.m_Kind == kOp_Free) continue;
    // Counting down comes before the test, so a delay of 3 goes to 2, 1 and 0 and the operation
    // runs in the third update.
    if (op.m_Delay > 0) --op.m_Delay;
    if (op.m_Delay != 0) continue;
    const XVector3f vData{op.m_Data[0], op.m_Data[1], op.m_Data[2]};
    switch (op.m_Kind) {
      case kOp_Play:
        // The play being run is still in its slot and counts in IsPlaying, so StopNow is usually
        // called even when nothing sounds; it then just clears the flag.
        if (IsPlaying()) StopNow(op.m_Argument);
        Start();
        // A position queued in a later slot runs after this in the same update and replaces it.
        m_Ld.m_Position = vData;
        if (m_pInstance != nullptr) m_pInstance->SetPosition(vData);
        // The parameter has to be sent again for each new start.
        SetFlag(kFlag_ParameterPending, m_Ld.m_ParameterName[0] != '\0');
        break;
      case kOp_Stop:
        StopNow(op.m_Argument);
        break;
      case kOp_SetPosition:
        m_Ld.m_Position = vData;
        if (m_pInstance != nullptr) m_pInstance->SetPosition(vData);
        break;
      case kOp_SetVolume:
        m_Ld.m_fVolume = vData.x;
        if (m_pInstance != nullptr) m_pInstance->SetVolume(vData.x, true);
        break;
      default:
        break;
    }
    FreeOp(op);
  }
  // A followed object carries the playing sound with it.
  if (m_Ld.m_Follow[0] != Trackable::kInvalidIndex && m_pInstance != nullptr && IsPlaying()) {
    TrackableQuery query;
    if (query.Peek(m_Ld.m_Follow[0], 0, BaseSoundTags::kPos3)) {
      float x = 0.0f, y = 0.0f, z = 0.0f;
      query.GetVector3(x, y, z);
      m_pInstance->SetPosition(XVector3f{x, y, z});
    }
  }
  // A one-shot of known length ends by the logic clock, not by the output.
  if (m_Ld.m_bPlaying && m_fEndTime > 0.0f && Now() >= m_fEndTime) {
    if (m_pInstance != nullptr && m_pInstance->IsPlaying() && FAILED(m_pInstance->Stop())) m_pInstance.Release();
    m_Ld.m_bPlaying = false;
  }
  if (TestFlag(kFlag_ParameterPending) && m_pInstance != nullptr) SendParameter();
  return BaseEntity::LogicUpdate(fLogicalTime);
}

void BaseSound::Suspend() {
  bool bStopQueued = false;
  for (const SoundOp& op : m_Ld.m_Ops) bStopQueued = bStopQueued || op.m_Kind == kOp_Stop;
  if (bStopQueued) {
    // The owner left play after queuing the stop, before this sound's
    // update ran it: it runs now (at once: no update follows to end a
    // fade), so the sound is no longer playing when the owner returns.
    WriteBlock([this] { RunQueuedStops(XSoundInstance::kStopImmediate); });
  } else if (m_pInstance != nullptr && IsPlaying()) {
    m_pInstance->Pause();
  }
  // Comes last, after the queued stop has run or the instance has been paused, which is the state
  // IsReadyToSuspend looks for.
  TaskObject::Suspend();
}

// Repeats the pause for a sound that still counts as playing while suspended.
void BaseSound::SuspendedLogicUpdate(float) {
  if ((GetFlags() & kSuspended) != 0 && m_pInstance != nullptr && IsPlaying()) m_pInstance->Pause();
}

bool BaseSound::IsReadyToSuspend() {
  return m_pInstance == nullptr || !m_pInstance->IsPlaying() || m_pInstance->IsPaused();
}

void BaseSound::OnRemoved() {
  if (IsPlaying()) {
    if (m_pInstance != nullptr && m_pInstance->IsPlaying() && FAILED(m_pInstance->Stop())) m_pInstance.Release();
    SetLogical(m_Ld.m_bPlaying, false);
  }
  TaskObject::OnRemoved();
}

void BaseSound::Shutdown() {
  if (m_pInstance != nullptr) {
    // The manager takes over the instance and its release; without a manager it is released here.
    if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->AddPendingRelease(std::move(m_pInstance));
    m_pInstance.Release();
  }
  TaskObject::Shutdown();
}

// The block already holds the restored values, while the instance may still be playing what came
// before. The old sound is stopped at once and started again if the block says it plays.
void BaseSound::PostRestoreSnapshot() {
  Data kept;
  std::memcpy(static_cast<void*>(&kept), &m_Ld, sizeof(kept));
  const float fKeptStart = m_Ld.m_fStartTime;
  const bool bKeptPlaying = m_Ld.m_bPlaying;
  bool bRestart = m_Ld.m_bPlaying;
  if (m_Ld.m_fStartTime > 0.0f && m_pInstance != nullptr && m_Ld.m_bPlaying) {
    const float fEnd = m_Ld.m_fStartTime + static_cast<float>(m_pInstance->GetLengthMs()) / 1000.0f;
    // A one-shot started at 10.0 with a length of 2500 ms is over at 13.0 and is not started
    // again.
    if (Now() > fEnd) bRestart = false;
  }
  if (m_pInstance != nullptr && m_pInstance->IsPlaying() && FAILED(m_pInstance->StopImmediately()))
    m_pInstance.Release();
  m_Ld.m_bPlaying = false;
  if (bRestart) {
    Start();
    // Start stamps the current time, but the restored start time has to stay in the block.
    m_Ld.m_fStartTime = fKeptStart;
  }
  m_Ld.m_bPlaying = bKeptPlaying;
  SetFlag(kFlag_ParameterPending, m_Ld.m_ParameterName[0] != '\0');
  SendPositionAndVolume();
  // Restoring the output may not change any logical byte, since the block has to match the
  // snapshot it came from.
  if (std::memcmp(&kept, &m_Ld, sizeof(kept)) != 0)
    QebAssertFailed("BaseSound", __LINE__,
                    "verify_diff == 0 && \"Logical data has changed within a PostRestoreSnapshot\"");
  TaskObject::PostRestoreSnapshot();
}

FLOW_DATA_DEFINE_CHAIN(BaseSound, BaseEntity, m_Ld)

bool BaseSound::IsValidData(const Data& d) {
  // Both names are later read as C strings, so each needs a terminator inside its own array.
  if (std::memchr(d.m_Name, '\0', sizeof(d.m_Name)) == nullptr) return false;
  if (std::memchr(d.m_ParameterName, '\0', sizeof(d.m_ParameterName)) == nullptr) return false;
  for (const SoundOp& op : d.m_Ops)
    if (op.m_Kind != kOp_Play && op.m_Kind != kOp_Stop && op.m_Kind != kOp_SetPosition &&
        op.m_Kind != kOp_SetVolume && op.m_Kind != kOp_Free)
      return false;
  return true;
}

uint32_t BaseSound::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked first: a bad one is refused whole.
  Data incoming;
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  if (!IsValidData(incoming)) {
    QebAssertFailed("BaseSound", __LINE__, "IsValidData(restored)");
    // The block's own data stays as it was, but its 240 bytes are still skipped so that the base
    // class reads from the right place.
    return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
  }
  const uint32_t uOwn = FlowData::Restore(this, "BaseSound", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

// The class's own block comes before the base data, so offset 250 is asked of the base as 10.
// Offsets inside the block give the class name.
std::string BaseSound::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseSound::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
