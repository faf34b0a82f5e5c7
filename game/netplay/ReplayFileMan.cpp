#include "game/netplay/ReplayFileMan.h"

#include <cstring>
#include <string>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetIdleService.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Replay.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/RLGRules.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XLog.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileAccess.h"
#include "sys/base/SysFileWrite.h"
#include "sys/base/SysPath.h"

static const QebClassInfo s_ReplayFileManInfo = {
    "ReplayFileMan", 0, sizeof(ReplayFileMan), &CLSID_ReplayFileMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayFileMan::c_class(&s_ReplayFileManInfo, &Service::c_class,
                                     &QebCreateTracked<ReplayFileMan>, kCategoryService, nullptr);

namespace ReplayFileManDetail {

constexpr uint16_t kCaptureFlags = DataSnapshot::kFlag_Tree | DataSnapshot::kFlag_Checksum;

uint32_t CurrentFrame() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
}

// The frame a change of input is recorded under: the tick it took effect
// in, also when it was made during the objects' update (a computer player
// presses there, after the tick has counted its frame on).
uint32_t InputFrame() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetInputFrame() : 0;
}

}  // namespace ReplayFileManDetail

using namespace ReplayFileManDetail;

ReplayFileMan::ReplayFileMan()
    : m_InputCursor(&m_File, &ReplayFileMan::ApplyRecordedInput),
      m_pLiveSnapshot(std::make_unique<DataSnapshot>()),
      m_RandomCursor(&m_File) {
  std::memset(m_Pending, 0, sizeof(m_Pending));
  m_pSnapshotCursor = std::make_unique<ReplayFile::PlaybackSnapshot>(&m_File, m_pLiveSnapshot.get());
  if (c_pTheInstance != nullptr) QebAssertFailed("ReplayFileMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;

  XString strPlayback;
  if (GameOptions::GetText("?ReplayPlayback", strPlayback) == S_OK && !strPlayback.IsEmpty()) {
    m_Mode = eMode::kPlayback;
    if (MakeReplayPath(strPlayback, m_strPath)) {
      StartPlayback();
    } else {
      m_strPlaybackFailure = std::string("the replay name '") + strPlayback.c_str() +
                             "' is refused: it must name a file below the replay folder";
      m_Mode = eMode::kOff;
    }
  }

  m_pDevice = InputSystem::CreateChannelDevice("ReplayFile");
  m_pSource = new InputSource("ReplayFile", m_pDevice.Get());
  m_pTarget = new LocalTarget;
  InputSystem::AddDevice(m_pDevice.Get());
  InputSystem::AddSource(m_pSource.Get());
}

ReplayFileMan::~ReplayFileMan() {
  // The turn being played when the service goes: its inputs are written
  // only at the next turn start, which will not come.
  SaveWholeRecording();
  LogPlaybackFindings();
  // A recording that was asked for and is not on disk whole makes the run
  // fail, whatever else went well.
  if (m_Mode == eMode::kRecording && m_bLastSaveFailed)
    GameApp::NoteUnmetRequest(("the replay '" + ReplayFile::HostPath(m_strPath.c_str()) +
                               "' asked for by ReplayRecord was not saved")
                                  .c_str());
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  if (m_Mode == eMode::kPlayback) UserMan::SetPlaybackRunning(false);
  // A peep must not keep a target or read a source that is going away.
  if (UserMan::IsPeepActive(m_uPeep)) {
    if (m_Mode == eMode::kRecording) UserMan::RemovePeepTarget(m_uPeep, m_pTarget.Get());
    if (m_bBinderPushed) UserMan::PopPlaybackBinder(m_uPeep);
  }
  InputSystem::RemoveSource(m_pSource.Get());
  InputSystem::RemoveDevice(m_pDevice.Get());
}

bool ReplayFileMan::IsQualifyingMatch() {
  return MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 0 && !MatchSpec::GetIsNetworkGame();
}

float ReplayFileMan::LogicalUpdate(float) {
  switch (m_Mode) {
    case eMode::kIdle:
      CheckStartRecording();
      break;
    case eMode::kRecording:
      UpdateRecording();
      break;
    case eMode::kPlayback:
      UpdatePlayback();
      break;
    case eMode::kOff:
      break;
  }
  return 1.0f / 60.0f;
}

void ReplayFileMan::CheckStartRecording() {
  if (!m_bRoundStarted || !IsQualifyingMatch()) return;
  XString strRecord;
  if (GameOptions::GetText("?ReplayRecord", strRecord) != S_OK || strRecord.IsEmpty()) {
    m_Mode = eMode::kOff;
    return;
  }
  if (!MakeReplayPath(strRecord, m_strPath)) {
    m_Mode = eMode::kOff;
    return;
  }
  m_Mode = eMode::kRecording;
  StartRecording();
}

bool ReplayFileMan::MakeReplayPath(const XString& name, XString& rPath) {
  std::string normalised;
  const char* pszName = name.c_str();
  // An alias or a drive letter would switch the root; the rest is checked
  // as any relative path from outside.
  if (std::strchr(pszName, ':') != nullptr || !sys::NormaliseRelativePath(pszName, normalised) ||
      normalised.empty()) {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: the replay name '%s' is refused: it must name a file below root:\n",
                 pszName);
    return false;
  }
  rPath = XString(kReplayAlias) + ":" + name + ".pqxr";
  return true;
}

void ReplayFileMan::PrepareRecordingFolder() const {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  XString strHost;
  IXStorage* pServing = nullptr;
  if (pStorage == nullptr || FAILED(pStorage->ResolvePath(m_strPath.c_str(), strHost, &pServing))) {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: '%s' lies in no folder (is the replay folder mounted?)\n",
                 m_strPath.c_str());
    return;
  }
  std::string strFolder = strHost.c_str();
  const size_t uSlash = strFolder.find_last_of('/');
  if (uSlash == std::string::npos || uSlash == 0) return;
  strFolder.resize(uSlash);
  std::string strWhy;
  if (!sys::CreateFolders(strFolder.c_str(), strWhy)) {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: the replay folder '%s' cannot be made: %s\n", strFolder.c_str(),
                 strWhy.c_str());
    return;
  }
  if (!sys::IsPathWritable(strFolder.c_str()))
    QebLogPrintf(nullptr, 0,
                 "ReplayFileMan: the replay folder '%s' cannot be written: the replay '%s' cannot be saved\n",
                 strFolder.c_str(), strHost.c_str());
  RemoveStaleTemporaries(strFolder.c_str());
}

void ReplayFileMan::RemoveStaleTemporaries(const char* pszFolder) {
  std::string strFolder = pszFolder != nullptr ? pszFolder : "";
  while (strFolder.size() > 1 && strFolder.back() == '/') strFolder.pop_back();
  const std::string strSuffix = std::string(".pqxr") + sys::kReplacingSuffix;
  for (const std::string& strName : sys::RemoveStaleTemporaries(strFolder.c_str(), strSuffix.c_str()))
    QebLogPrintf(nullptr, 0, "ReplayFileMan: removed '%s/%s', left by a save that was cut short\n",
                 strFolder.c_str(), strName.c_str());
}

void ReplayFileMan::StartRecording() {
  PrepareRecordingFolder();
  m_bRecordedHold = false;
  m_bMatchEnded = false;
  m_File.AddString("ThisIsATestChunkString1");
  m_File.AddString("ThisIsATestChunkString2");
  m_File.AddString("AndAnotherTestChunkString3");
  m_File.AddString("AndAnotherTestChunkString4");
  if (m_uMatchUserLevel != 0) m_File.AddUserLevel(m_uMatchUserLevel);
  if (!m_File.AddLevelUserSeed()) QebLogPrintf(nullptr, 0, "ReplayFileMan: no level user seed to record\n");
  if (!m_File.AddMatchSpec()) QebLogPrintf(nullptr, 0, "ReplayFileMan: no MatchSpec to record\n");
  TriggerSave();
}

void ReplayFileMan::RequestSnapshot() {
  if (!Replay::IsMatchSetBack()) m_bSnapshotRequested = true;
}

void ReplayFileMan::UpdateRecording() {
  // The replayed turn's frames are not the match's: a random state or a
  // snapshot falls due only again once the match is put back.
  if (Replay::IsMatchSetBack()) return;
  if (m_bRandomStateDue) {
    m_File.AddRandomState();
    m_bRandomStateDue = false;
  }
  if (!m_bSnapshotRequested || m_pLiveSnapshot->IsPending()) return;
  if (!m_bCaptureQueued) {
    // Taken at the end of this tick; appended at the next update.
    m_bCaptureQueued = m_pLiveSnapshot->QueueTake(kCaptureFlags);
    return;
  }
  if (m_pLiveSnapshot->IsValid()) {
    m_File.AddSnapshot(*m_pLiveSnapshot);
    m_File.AddSnapshotMark(*m_pLiveSnapshot);
  } else {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: a snapshot could not be taken whole and is not recorded\n");
  }
  m_bCaptureQueued = false;
  m_bSnapshotRequested = false;
}

void ReplayFileMan::UpdatePlayback() {
  if (!m_bRoundStarted || !IsQualifyingMatch() || Replay::IsMatchSetBack()) return;
  const uint32_t uFrame = CurrentFrame();
  m_InputCursor.Update(uFrame);
  m_RandomCursor.Update(uFrame);
  m_pSnapshotCursor->Update(uFrame);
}

HRESULT ReplayFileMan::StartPlayback() {
  std::string strWhy;
  const HRESULT hr = m_File.ReadReplayFile(m_strPath.c_str(), &strWhy);
  if (FAILED(hr)) {
    // The flow refuses the match with this text: a live match must not
    // pass for the playback that was asked for.
    RefusePlayback(strWhy);
    return hr;
  }
  std::string strLevel;
  m_uPlaybackUserLevel = m_File.FindUserLevel(&strLevel);
  if (m_uPlaybackUserLevel == ReplayFile::kUserLevel_Unreadable) {
    // Its world cannot be known: any other would part from the recording.
    m_uPlaybackUserLevel = 0;
    RefusePlayback("the replay '" + ReplayFile::HostPath(m_strPath.c_str()) + "' names its level as '" +
                   strLevel + "', which is no user-made level");
    return E_FAIL;
  }
  QebLogPrintf(
      nullptr, 0, "ReplayFileMan: playing the recording '%s' (%u chunks, %u of input, %u snapshots)\n",
      ReplayFile::HostPath(m_strPath.c_str()).c_str(), static_cast<uint32_t>(m_File.GetChunks().size()),
      m_File.CountChunks(ReplayFile::kChunk_Input), m_File.CountChunks(ReplayFile::kChunk_Snapshot));
  m_InputCursor.First();
  m_pSnapshotCursor->First();
  m_RandomCursor.First();
  // A playback runs as a local lobby, driven by its file and the computer
  // players alone.
  if (NetSetup* pSetup = NetSetup::GetInstance()) pSetup->SetLobbyKind(NetSetup::kLobbyType_Local);
  UserMan::SetPlaybackRunning(true);
  if (m_uPlaybackUserLevel != 0)
    QebLogPrintf(nullptr, 0, "ReplayFileMan: the recording was made on the user-made level %llu\n",
                 static_cast<unsigned long long>(m_uPlaybackUserLevel));
  ApplyLevelUserSeed();
  LoadMatchSpec();
  return hr;
}

void ReplayFileMan::RefusePlayback(const std::string& strWhy) {
  // The flow refuses the match with this text.
  m_strPlaybackFailure = strWhy;
  QebLogPrintf(nullptr, 0, "ReplayFileMan: %s\n", strWhy.c_str());
  m_Mode = eMode::kOff;
}

void ReplayFileMan::ApplyLevelUserSeed() {
  QEB_ASSERT(IsPlaybackPending());
  uint32_t uSize = 0;
  const uint8_t* pSeed = m_File.FindChunk(ReplayFile::kChunk_LevelUserSeed, 0, &uSize);
  RLGRules* pRules = RLGRules::GetInstance();
  if (pSeed == nullptr || pRules == nullptr) return;
  // The reader checked that the text ends with its zero byte.
  const XString seed(reinterpret_cast<const char*>(pSeed));
  // A level that is no random landscape (a baked one) records the seed
  // rules as they stand; the seed the rules in force encode is in force
  // already, and decoding it again would change nothing (a data set without
  // seed templates could not decode it at all).
  RLGRules inForce(*pRules);
  if (inForce.EncodeUserSeed() && inForce.GetUserSeedString() == seed) return;
  if (!pRules->SetFromUserSeed(seed))
    QebLogPrintf(nullptr, 0, "ReplayFileMan: the replay's level seed '%s' was refused\n",
                 reinterpret_cast<const char*>(pSeed));
}

void ReplayFileMan::LoadMatchSpec() {
  QEB_ASSERT(IsPlaybackPending());
  uint32_t uSize = 0;
  const uint8_t* pText = m_File.FindChunk(ReplayFile::kChunk_MatchSpec, 0, &uSize);
  if (pText == nullptr) return;
  const char* pBegin = reinterpret_cast<const char*>(pText);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("ReplayFile MatchSpec", pBegin, pBegin + uSize);
  // A text that does not parse leaves the current MatchSpec in force.
  if (!pTree) {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: the replay's MatchSpec does not parse; kept the current one\n");
    return;
  }
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(pTree.Get());
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
}

void ReplayFileMan::OnRoundStart() {
  m_bRoundStarted = true;
  AssignPlaybackTeams();
  if (m_Mode == eMode::kRecording) m_bRandomStateDue = true;
}

void ReplayFileMan::AssignPlaybackTeams() {
  if (m_Mode != eMode::kPlayback || !MatchSpec::IsAlive() || MatchSpec::GetNumTeams() == 0) return;
  // Without a primary user there is no profile to play the teams; an empty
  // profile would take the first free record.
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const Sibling sibling = UserMan::GetPeepSibling(uPrimary);
  if (!UserMan::IsPeepActive(uPrimary) || !sibling.IsValid()) return;
  PeepIndex uPeep = UserMan::GetPeepForSibling(sibling);
  if (uPeep == UserMan::kNoPeep) uPeep = UserMan::AddPeepForSibling(sibling);
  if (uPeep == UserMan::kNoPeep) return;
  for (uint32_t i = 0; i < MatchSpec::GetNumTeams(); ++i) UserMan::SetPeepTeam(uPeep, static_cast<int32_t>(i));
}

void ReplayFileMan::BeginTurn(uint32_t uTeam) {
  m_bSnapshotRequested = true;
  if (UserMan::IsPeepActive(m_uPeep)) {
    if (m_Mode == eMode::kRecording) UserMan::RemovePeepTarget(m_uPeep, m_pTarget.Get());
    if (m_bBinderPushed) UserMan::PopPlaybackBinder(m_uPeep);
  }
  m_bBinderPushed = false;
  if (m_Mode == eMode::kIdle || m_Mode == eMode::kOff) return;
  const InputDevice* pDevice = m_pSource->GetDevice();
  for (uint32_t i = 0; i < pDevice->GetActionCount(); ++i) m_pSource->SetActionValue(i, 0.0f);
  m_uPeep = UserMan::GetTeamPeep(uTeam);
  if (m_Mode == eMode::kRecording) {
    m_bRandomStateDue = true;
    FlushInputs();
    TriggerSave();
    if (UserMan::IsPeepActive(m_uPeep)) UserMan::AddPeepTarget(m_uPeep, m_pTarget.Get());
    return;
  }
  // Playback: the team's peep reads every recorded channel from the replay.
  // A computer team plays again as it played: its player runs in the
  // playback too and presses its keys itself, pumping them through the GUI
  // at once from the middle of the tick. Its recorded presses would come
  // again at the start of their tick, on top of its own.
  // The file alone drives the recorded channels: a key pressed while the
  // playback runs reaches only the peep's other channels (its menus), also
  // once the turn's start gives the team's users their bindings again.
  if (MatchSpec::IsAlive() && MatchSpec::IsAITeam(uTeam)) return;
  m_bBinderPushed = UserMan::IsPeepActive(m_uPeep) && UserMan::PushPlaybackBinder(m_uPeep, "ReplayFile");
}

void ReplayFileMan::LocalTarget::SetChannelValue(uint32_t uChannel, float fValue) {
  if (c_pTheInstance != nullptr) c_pTheInstance->RecordChange(uChannel, fValue);
}

void ReplayFileMan::RecordChange(uint32_t uAction, float fValue) {
  if (m_Mode != eMode::kRecording || !(uAction < m_pSource->GetDevice()->GetActionCount())) return;
  // The replayed turn's input is the instant replay's (its values left out
  // of the source too, so that the first live change after it is recorded
  // against what the file last said).
  if (Replay::IsMatchSetBack()) return;
  if (m_pSource->GetActionValue(uAction) == fValue) return;
  m_pSource->SetActionValue(uAction, fValue);
  AppendRecord(uAction, InputFrame(), fValue);
}

void ReplayFileMan::RecordReserved(uint32_t uAction, float fValue) {
  if (m_Mode != eMode::kRecording || Replay::IsMatchSetBack()) return;
  AppendRecord(uAction, InputFrame(), fValue);
}

void ReplayFileMan::RecordInputHold(bool bHeld) {
  // The overlays after the match (the round's results) hold no turn's input
  // back, and no playback plays a record after the match's end.
  if (m_Mode != eMode::kRecording || m_bMatchEnded || Replay::IsMatchSetBack() || bHeld == m_bRecordedHold)
    return;
  m_bRecordedHold = bHeld;
  AppendRecord(kAction_InputHold, InputFrame(), bHeld ? 1.0f : 0.0f);
}

void ReplayFileMan::RecordReplayCut(uint32_t uHeldFrame, uint32_t uCutFrame) {
  if (m_Mode != eMode::kRecording) return;
  QebLogPrintf(
      nullptr, 0,
      "ReplayFileMan: the viewer ended the instant replay at frame %u of the replayed turn (recorded under "
      "the held frame %u)\n",
      uCutFrame, uHeldFrame);
  // A frame is a record's value exactly below 2^24, as in its key.
  AppendRecord(kAction_ReplayCut, uHeldFrame, static_cast<float>(uCutFrame & 0xFFFFFF));
}

void ReplayFileMan::AppendRecord(uint32_t uAction, uint32_t uFrame, float fValue) {
  if (m_uNumPending > kMaxPendingInputs - 1) FlushInputs();
  // The flush keeps the current frame's records only; when they fill the
  // buffer it wrote them all, so there is always room here.
  m_Pending[m_uNumPending++] = {ReplayFile::MakeInputKey(uAction, uFrame), fValue};
}

bool ReplayFileMan::TakeMark(PlayedMark& rMark, float& rValue) {
  // The records of a frame are played before that frame's tick begins; the
  // taker asks in the middle of the tick, when the input frame is the same.
  if (m_Mode != eMode::kPlayback || !rMark.bPending || rMark.uFrame != (InputFrame() & 0xFFFFFF)) return false;
  rMark.bPending = false;
  rValue = rMark.fValue;
  return true;
}

bool ReplayFileMan::TakeIntroSkip() {
  float fValue = 0.0f;
  return TakeMark(m_PlayedSkip, fValue);
}

bool ReplayFileMan::TakeSurrender(uint32_t& rTeam) {
  float fValue = 0.0f;
  if (!TakeMark(m_PlayedSurrender, fValue)) return false;
  if (!(fValue >= 0.0f && fValue < 256.0f)) {
    // A record of another build, or a damaged one: no team gives up.
    QebLogPrintf(nullptr, 0, "ReplayFileMan: a surrender record names no team (%g) and is ignored\n",
                 static_cast<double>(fValue));
    return false;
  }
  rTeam = static_cast<uint32_t>(fValue);
  return true;
}

bool ReplayFileMan::TakePanelWeapon(uint32_t uEquipCount, int32_t& rEquip) {
  float fValue = 0.0f;
  if (!TakeMark(m_PlayedWeapon, fValue)) return false;
  if (!(fValue >= 0.0f && fValue < static_cast<float>(uEquipCount)) ||
      fValue != static_cast<float>(static_cast<int32_t>(fValue))) {
    QebLogPrintf(nullptr, 0, "ReplayFileMan: a weapons panel record names no equipment (%g) and is ignored\n",
                 static_cast<double>(fValue));
    return false;
  }
  rEquip = static_cast<int32_t>(fValue);
  return true;
}

bool ReplayFileMan::TakeReplayRequest() {
  float fValue = 0.0f;
  return TakeMark(m_PlayedRequest, fValue);
}

bool ReplayFileMan::TakeInputHold(bool& rHeld) {
  float fValue = 0.0f;
  if (!TakeMark(m_PlayedHold, fValue)) return false;
  if (fValue != 0.0f && fValue != 1.0f) {
    QebLogPrintf(nullptr, 0,
                 "ReplayFileMan: an input hold record is neither on nor off (%g) and is ignored\n",
                 static_cast<double>(fValue));
    return false;
  }
  rHeld = fValue == 1.0f;
  return true;
}

bool ReplayFileMan::TakeReplayCut(uint32_t uHeldFrame, uint32_t uFrame) {
  // Played with the held frame's records, before the replay starts, and
  // kept until the replayed turn comes to the frame.
  if (m_Mode != eMode::kPlayback || !m_PlayedCut.bPending || m_PlayedCut.uFrame != (uHeldFrame & 0xFFFFFF) ||
      !(static_cast<float>(uFrame & 0xFFFFFF) >= m_PlayedCut.fValue))
    return false;
  m_PlayedCut.bPending = false;
  QebLogPrintf(nullptr, 0, "ReplayFileMan: the recording's viewer ends the instant replay at frame %u\n",
               uFrame);
  return true;
}

void ReplayFileMan::FlushInputs() {
  if (m_uNumPending == 0) return;
  const uint32_t uFrame = InputFrame() & 0xFFFFFF;
  uint32_t uCurrent = 0;
  while (uCurrent < m_uNumPending && (m_Pending[m_uNumPending - 1 - uCurrent].uKey & 0xFFFFFF) == uFrame) ++uCurrent;
  const uint32_t uWrite = m_uNumPending - uCurrent;
  WritePendingInputs(uWrite == 0 ? m_uNumPending : uWrite);
}

void ReplayFileMan::WritePendingInputs(uint32_t uCount) {
  if (uCount == 0) return;
  m_File.AddInputs(m_Pending, uCount);
  const uint32_t uKept = m_uNumPending - uCount;
  std::memmove(m_Pending, m_Pending + uCount, sizeof(m_Pending[0]) * uKept);
  m_uNumPending = uKept;
}

void ReplayFileMan::OnMatchEnd() {
  m_bMatchEnded = true;
  SaveWholeRecording();
  LogPlaybackFindings();
}

void ReplayFileMan::LogPlaybackFindings() {
  if (m_Mode != eMode::kPlayback || m_bFindingsLogged) return;
  m_bFindingsLogged = true;
  QebLogPrintf(nullptr, 0,
               "ReplayFileMan: the playback compared %u snapshot(s) (%u desynced, %u refused) and %u random "
               "state(s) (%u differed); input records left: %s\n",
               GetSnapshotCompareCount(), GetDesyncCount(), GetSnapshotRefusedCount(), GetRandomCompareCount(),
               GetRandomMismatchCount(), m_InputCursor.HasCurrent() ? "yes" : "none");
}

void ReplayFileMan::SaveWholeRecording() {
  if (m_Mode != eMode::kRecording) return;
  // Records of the current frame go too: no later flush may come. Should
  // more changes follow in the same frame, their chunk comes after this one,
  // so the played order is the recorded one.
  WritePendingInputs(m_uNumPending);
  TriggerSave();
}

HRESULT ReplayFileMan::TriggerSave() {
  QEB_ASSERT(m_Mode == eMode::kRecording);
  QebDebugPrintf(0, "ReplayFileMan::TriggerSave saving '%s'\n", m_strPath.c_str());
  std::string strWhy;
  const HRESULT hr = m_File.WriteReplayFileSafely(m_strPath.c_str(), &strWhy);
  m_bLastSaveFailed = FAILED(hr);
  if (FAILED(hr)) {
    ++m_uSaveFailures;
    QebLogPrintf(
        nullptr, 0,
        "ReplayFileMan: the replay '%s' could not be saved: %s; the previous one is kept and the next "
        "turn tries again\n",
        ReplayFile::HostPath(m_strPath.c_str()).c_str(), strWhy.c_str());
  }
  return hr;
}

void ReplayFileMan::ApplyRecordedInput(uint32_t uAction, float fValue) {
  if (c_pTheInstance != nullptr) c_pTheInstance->SetReplayAction(uAction, fValue);
}

void ReplayFileMan::SetReplayAction(uint32_t uAction, float fValue) {
  PlayedMark* pMark = uAction == kAction_SkipIntro       ? &m_PlayedSkip
                      : uAction == kAction_Surrender     ? &m_PlayedSurrender
                      : uAction == kAction_PanelWeapon   ? &m_PlayedWeapon
                      : uAction == kAction_ReplayRequest ? &m_PlayedRequest
                      : uAction == kAction_ReplayCut     ? &m_PlayedCut
                      : uAction == kAction_InputHold     ? &m_PlayedHold
                                                         : nullptr;
  if (pMark != nullptr) {
    *pMark = {CurrentFrame() & 0xFFFFFF, fValue, true};
    return;
  }
  if (!(uAction < m_pSource->GetDevice()->GetActionCount())) {
    QebAssertFailed("ReplayFileMan", __LINE__, "Index < GetDevice()->GetActionCount()");
    return;
  }
  m_pSource->SetActionValue(uAction, fValue);
}
