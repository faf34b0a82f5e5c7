#include "game/match/BaseMatchLogic.h"

#include <algorithm>
#include <vector>

#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

inline constexpr GUID CLSID_BaseMatchLogic = {0x4644A97A, 0xB7C4, 0x4673, {0xAE, 0x18, 0x59, 0x72, 0x4A, 0x61, 0xF3, 0x82}};

static const QebClassInfo s_BaseMatchLogicInfo = {"BaseMatchLogic", 0, sizeof(BaseMatchLogic), &CLSID_BaseMatchLogic,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseMatchLogic::c_class(&s_BaseMatchLogicInfo, &BaseFlowLogic::c_class,
                                     &QebCreateTracked<BaseMatchLogic>, kCategoryEntity, nullptr);

namespace {

// The users' team control, over the user manager's peeps and team table.
int32_t PeepTeam(UserMan* pUsers, uint32_t uPeep) {
  for (uint32_t t = 0; t < UserMan::kMaxTeams; ++t)
    if (pUsers->GetTeamPeep(t) == uPeep) return static_cast<int32_t>(t);
  return -1;
}

void SetPeepTeam(UserMan* pUsers, uint32_t uPeep, int32_t iTeam) {
  const int32_t iOld = PeepTeam(pUsers, uPeep);
  if (iOld >= 0) pUsers->SetTeamPeep(static_cast<uint32_t>(iOld), UserMan::kNoPeep);
  if (iTeam >= 0 && iTeam < static_cast<int32_t>(UserMan::kMaxTeams)) pUsers->SetTeamPeep(static_cast<uint32_t>(iTeam), uPeep);
}

uint32_t GetActivePeeps(UserMan* pUsers, uint32_t (&aOut)[UserMan::kMaxPeeps]) {
  uint32_t n = 0;
  for (uint32_t p = 0; p < UserMan::kMaxPeeps; ++p)
    if (pUsers->IsPeepActive(p)) aOut[n++] = p;
  return n;
}

bool IsComputerTeam(int32_t iTeam) {
  return MatchSpec::IsAlive() && iTeam >= 0 && static_cast<uint32_t>(iTeam) < MatchSpec::GetNumTeams() &&
         MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam));
}

// The local lobby's seat of a peep it seated (its seat's index), -1 for a
// peep it did not seat or outside a local lobby's match; *pbComputer says
// whether the seat is the computer's.
int32_t LobbySeatOf(uint32_t uPeep, bool* pbComputer) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const NetSetup* pLobby = NetSetup::GetInstance();
  if (pCache == nullptr || pLobby == nullptr || pLobby->GetLobbyKind() != NetSetup::kLobbyType_Local) return -1;
  for (uint32_t uSeat = 0; uSeat < NETSETUP_MAX_LOBBY_PLAYERS; ++uSeat) {
    if (pCache->GetLobbyPeep(uSeat) != static_cast<int32_t>(uPeep)) continue;
    const NetSetup::LobbyPlayer* pPlayer = pLobby->GetLobbyPlayer(uSeat);
    if (pPlayer == nullptr) return -1;
    *pbComputer = pPlayer->bIsComputer;
    return static_cast<int32_t>(uSeat);
  }
  return -1;
}

// The local lobby gives seat i team i, and on leaving lets the primary
// user's seat go (its team is given again below), so its own match has the
// seats' kinds; a level that keeps its own match set-up has teams of its
// own, and its first team may be the computer's. The lobby's people, in
// seat order, take the match's people's teams and its computer seats the
// computer's teams; a player left over takes a team of the other kind that
// is left, and one left without a team plays none. For the lobby's own
// match every seat plays its own team.
void SeatTheLobbysPlayersByKind(UserMan* pUsers, const uint32_t* aPeeps, uint32_t uActive, uint32_t uTeams) {
  if (UserMan::IsPlaybackRunning()) return;  // a replay gives its teams to its own peep
  struct Seated {
    uint32_t uPeep;
    int32_t iSeat;
    bool bComputer;
    int32_t iTeam;
  };
  std::vector<Seated> seated;
  for (uint32_t i = 0; i < uActive; ++i) {
    bool bComputer = false;
    const int32_t iSeat = LobbySeatOf(aPeeps[i], &bComputer);
    if (iSeat >= 0) seated.push_back({aPeeps[i], iSeat, bComputer, -1});
  }
  if (seated.empty()) return;
  std::stable_sort(seated.begin(), seated.end(), [](const Seated& a, const Seated& b) { return a.iSeat < b.iSeat; });
  bool abTaken[BaseMatchLogic::kMaxTeams] = {};
  const auto give = [&](bool bComputerSeats, bool bComputerTeams) {
    auto it = seated.begin();
    for (uint32_t t = 0; t < uTeams && t < static_cast<uint32_t>(BaseMatchLogic::kMaxTeams); ++t) {
      if (abTaken[t] || IsComputerTeam(static_cast<int32_t>(t)) != bComputerTeams) continue;
      it = std::find_if(it, seated.end(), [&](const Seated& s) { return s.iTeam < 0 && s.bComputer == bComputerSeats; });
      if (it == seated.end()) return;
      it->iTeam = static_cast<int32_t>(t);
      abTaken[t] = true;
    }
  };
  give(false, false);
  give(true, true);
  give(false, true);
  give(true, false);
  for (const Seated& s : seated) SetPeepTeam(pUsers, s.uPeep, -1);
  for (const Seated& s : seated)
    if (s.iTeam >= 0) SetPeepTeam(pUsers, s.uPeep, s.iTeam);
}

}  // namespace

BaseMatchLogic::BaseMatchLogic()
    : m_MatchState(0), m_pReserved(nullptr), m_pRoundFlowLogic(nullptr), m_pRoundFlowEnder(nullptr), m_RoundsStarted(0) {
  SetRestoreFlags(false);
  for (int32_t i = 0; i < kMaxTeams; ++i) m_CreatedUsers[i] = m_AssignedUsers[i] = kNoUser;
}

BaseMatchLogic::~BaseMatchLogic() = default;

void BaseMatchLogic::Initialize() { SetLogical(m_MatchState, 0); }

// The match's state is set all over the update and the steps it takes (a
// round started or ended, the match ended), which run only from here: one
// watch marks it.
float BaseMatchLogic::LogicUpdate(float fLogicalTime) {
  const auto watch = WatchLogical(m_MatchState);
  BaseFlowLogic::LogicUpdate(fLogicalTime);
  BaseFlowEnder* pMatchEnder = GetEnder();
  switch (m_MatchState) {
    case 0:
      if (IsSignalled(kSignal_Initialising)) m_MatchState = 1;
      break;
    case 1: {
      MatchFlowLog("BaseMatchLogic: match starts");
      QebPtr<TaskObject> pStats = FlowCreateTaskObject(*BaseMatchStats::c_class.GetClassId(), "BaseMatchLogic:");
      if (pStats) {
        pStats->Initialize();
        TaskMan::LinkChild(this, pStats.Get());
      }
      // The tally manager may outlive a match (the front end makes one too).
      if (TallyMan::GetInstance() == nullptr) {
        QebPtr<TaskObject> pTally = FlowCreateTaskObject(CLSID_TallyMan, "BaseMatchLogic: TallyMan");
        if (pTally) {
          pTally->Initialize();
          TaskMan::LinkChild(this, pTally.Get());
        }
      }
      m_MatchState = 2;
      break;
    }
    case 2:
      m_MatchState = 3;
      break;
    case 3:
      StartRound();
      break;
    case 4:
      if ((m_pRoundFlowEnder != nullptr && m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) ||
          m_pRoundFlowLogic == nullptr || m_pRoundFlowLogic->IsSignalled(kSignal_Dead)) {
        if (pMatchEnder != nullptr) pMatchEnder->Signal(BaseFlowEnder::kEnd_Final);
        m_MatchState = 11;
      } else if (m_pRoundFlowLogic->IsSignalled(kSignal_Init)) {
        Signal(kSignal_Init);
        m_MatchState = 7;
      }
      break;
    case 5:
    case 6:
      QebAssertFailed("BaseMatchLogic", __LINE__, "false");
      break;
    case 7:
    case 8:
      if (m_pRoundFlowLogic != nullptr) m_pRoundFlowLogic->Open();
      m_MatchState = 9;
      break;
    case 9:
      if (m_pRoundFlowEnder != nullptr && m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) {
        if (pMatchEnder != nullptr) pMatchEnder->Signal(BaseFlowEnder::kEnd_Final);
        m_MatchState = 11;
      }
      if (m_pRoundFlowLogic != nullptr && m_pRoundFlowLogic->IsSignalled(kSignal_Opened)) {
        Signal(kSignal_Opened);
        m_MatchState = 10;
      }
      break;
    case 10:
      if (m_pRoundFlowEnder != nullptr && m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Final) &&
          pMatchEnder != nullptr)
        pMatchEnder->Signal(BaseFlowEnder::kEnd_Final);
      if (m_pRoundFlowEnder == nullptr || !m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_None)) m_MatchState = 11;
      if (pMatchEnder != nullptr && !pMatchEnder->IsSignalled(BaseFlowEnder::kEnd_None)) m_MatchState = 11;
      break;
    case 11:
      EndRound();
      break;
    case 12:
      EndMatch();
      break;
    case 13:
      break;
    default:
      QebAssertFailed("BaseMatchLogic", __LINE__, "false");
      break;
  }
  return TaskMan::kLogicStep;
}

void BaseMatchLogic::StartRound() {
  for (int32_t i = 0; i < kMaxTeams; ++i) m_CreatedUsers[i] = m_AssignedUsers[i] = static_cast<uint32_t>(-1);
  BaseFlowEnder* pMatchEnder = GetEnder();
  // (The world system's readiness joins with the world; it is ready here.)
  if (!MatchSpec::IsAlive()) {
    MatchFlowLog("BaseMatchLogic: the MatchSpec is gone; the match ends");
    if (pMatchEnder != nullptr) pMatchEnder->Signal(BaseFlowEnder::kEnd_Final);
    m_MatchState = 11;
    return;
  }
  // Every team is controlled by exactly one user; a computer team's user
  // keeps the computer player's bindings whoever's turn it is.
  UserMan::SetComputerTeamQuery(&IsComputerTeam);
  UserMan* pUsers = UserMan::GetInstance();
  const uint32_t uTeams = MatchSpec::GetNumTeams() < 6 ? MatchSpec::GetNumTeams() : 6;
  uint32_t aPeeps[UserMan::kMaxPeeps];
  const uint32_t uActive = GetActivePeeps(pUsers, aPeeps);
  SeatTheLobbysPlayersByKind(pUsers, aPeeps, uActive, uTeams);
  uint32_t uControlling = 0;
  for (uint32_t i = 0; i < uActive; ++i)
    if (PeepTeam(pUsers, aPeeps[i]) != -1) ++uControlling;
  if (uControlling != uTeams) {
    // A user that controls one of the match's teams keeps it (the lobby
    // gives the computer's seats their users while the person's seat is
    // given afresh); the others take the teams left, in order.
    bool abKept[UserMan::kMaxPeeps] = {};
    bool abTaken[kMaxTeams] = {};
    for (uint32_t i = 0; i < uActive; ++i) {
      const int32_t iTeam = PeepTeam(pUsers, aPeeps[i]);
      if (iTeam < 0 || static_cast<uint32_t>(iTeam) >= uTeams || abTaken[iTeam]) continue;
      abKept[i] = abTaken[iTeam] = true;
      m_AssignedUsers[iTeam] = aPeeps[i];
    }
    uint32_t i = 0;
    for (uint32_t t = 0; t < uTeams; ++t) {
      if (abTaken[t]) continue;
      while (i < uActive && abKept[i]) ++i;
      if (i < uActive) {
        SetPeepTeam(pUsers, aPeeps[i], static_cast<int32_t>(t));
        m_AssignedUsers[t] = aPeeps[i++];
        continue;
      }
      const uint32_t uGuest = UserMan::AddGuestPeep();
      m_CreatedUsers[t] = uGuest;
      if (uGuest != UserMan::kNoPeep) SetPeepTeam(pUsers, uGuest, static_cast<int32_t>(t));
    }
  }
  // Who plays which team, outside the match's own lines (a replay's
  // playback plays every team through one peep), and under which name and
  // with which creatures (names from the save are arguments, never formats).
  for (uint32_t t = 0; t < uTeams; ++t) {
    XString strZarns;
    for (uint32_t z = 0; z < MatchSpec::GetNumZarns(t); ++z)
      strZarns.AppendFormat("%s%s", z ? ", " : "", MatchSpec::GetZarnName(t, z).c_str());
    QebPrintf("BaseMatchLogic: team %u \"%s\": %s\n", t, MatchSpec::GetTeamName(t).c_str(), strZarns.c_str());
    const PeepIndex uPeep = UserMan::GetTeamPeep(t);
    if (uPeep == UserMan::kInvalidPeep) continue;
    QebPrintf("BaseMatchLogic: team %u is played by peep %u (GUI user %d, pad %d)%s\n", t,
              static_cast<unsigned>(uPeep), UserMan::GetTeamGuiUser(t), UserMan::GetPeepPadIndex(uPeep),
              IsComputerTeam(static_cast<int32_t>(t)) ? ", the computer's" : "");
  }
  if (TaskMan* pTaskMan = TaskMan::GetInstance(); pTaskMan != nullptr) pTaskMan->ResetLogicalClocks();

  ++m_RoundsStarted;
  MatchFlowLog("BaseMatchLogic: round %d starts", m_RoundsStarted);
  MatchFlowLog("BaseMatchLogic: a turn lasts %u s", static_cast<unsigned>(MatchSpec::GetTurnTimeSecs()));
  QebPtr<TaskObject> pEnder = FlowCreateTaskObject(MatchSpec::GetRoundEnderGuid(), "BaseMatchLogic: round ender");
  if (pEnder && !pEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder)))
    QebAssertFailed("BaseMatchLogic", __LINE__, "m_pRoundFlowEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder))");
  m_pRoundFlowEnder = pEnder && pEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder))
                          ? static_cast<BaseFlowEnder*>(pEnder.Get())
                          : nullptr;
  if (pEnder) AddChild(pEnder.Get());
  QebPtr<TaskObject> pLogic = FlowCreateTaskObject(MatchSpec::GetRoundLogicGuid(), "BaseMatchLogic: round logic");
  if (pLogic && !pLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowLogic)))
    QebAssertFailed("BaseMatchLogic", __LINE__, "m_pRoundFlowLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowLogic))");
  m_pRoundFlowLogic = pLogic && pLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowLogic))
                          ? static_cast<BaseFlowLogic*>(pLogic.Get())
                          : nullptr;
  if (pLogic) AddChild(pLogic.Get());
  if (m_pRoundFlowLogic != nullptr) m_pRoundFlowLogic->Init(m_pRoundFlowEnder);
  m_MatchState = 4;
}

void BaseMatchLogic::EndRound() {
  if (m_pRoundFlowLogic != nullptr && !m_pRoundFlowLogic->IsSignalled(kSignal_Dead)) {
    // A round stopped before it was opened would wait for its Open for ever:
    // open it, so that it winds itself down and dies.
    if (m_pRoundFlowLogic->IsSignalled(kSignal_Init)) m_pRoundFlowLogic->Open();
    return;
  }
  BaseFlowEnder* pMatchEnder = GetEnder();
  const bool bUndecided = m_pRoundFlowEnder != nullptr && m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Undecided);
  const bool bFinal = m_pRoundFlowEnder == nullptr || m_pRoundFlowEnder->IsSignalled(BaseFlowEnder::kEnd_Final);
  const bool bMatchEnded = pMatchEnder == nullptr || pMatchEnder->IsSignalled(BaseFlowEnder::kEnd_Ended);
  if (m_pRoundFlowLogic != nullptr) TaskMan::RemoveChild(this, m_pRoundFlowLogic);
  if (m_pRoundFlowEnder != nullptr) TaskMan::RemoveChild(this, m_pRoundFlowEnder);
  m_pRoundFlowLogic = nullptr;
  m_pRoundFlowEnder = nullptr;
  if (bFinal || (!bUndecided && bMatchEnded)) {
    MatchFlowLog("BaseMatchLogic: match over after %d round(s)", m_RoundsStarted);
    // A recording's last turn has no next turn start to write its inputs.
    if (ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance()) pReplayFile->OnMatchEnd();
    Signal(kSignal_Ending);
    m_MatchState = 12;
  } else {
    m_MatchState = 3;
  }
}

void BaseMatchLogic::EndMatch() {
  TaskMan::RemoveAllChildren(this);
  UserMan* pUsers = UserMan::GetInstance();
  uint32_t aPeeps[UserMan::kMaxPeeps];
  const uint32_t uActive = GetActivePeeps(pUsers, aPeeps);
  for (int32_t i = 0; i < kMaxTeams; ++i) {
    const uint32_t p = m_AssignedUsers[i];
    if (p != static_cast<uint32_t>(-1) && p != kNoUser && PeepTeam(pUsers, p) != -1) SetPeepTeam(pUsers, p, -1);
  }
  for (uint32_t i = 0; i < uActive && i < static_cast<uint32_t>(kMaxTeams); ++i) {
    const uint32_t p = m_CreatedUsers[i];
    if (p == static_cast<uint32_t>(-1) || p == kNoUser) continue;
    SetPeepTeam(pUsers, p, -1);
    pUsers->SetPeep(p, false, Sibling());
  }
  MatchSpec::Kill();
  Signal(kSignal_Dead);
  MatchFlowLog("BaseMatchLogic: match dead");
  m_MatchState = 13;
}

FLOW_DATA_DEFINE_CHAIN(BaseMatchLogic, BaseFlowLogic, m_MatchState)

uint32_t BaseMatchLogic::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseMatchLogic", &m_MatchState, pIn, kOwnDataSize);
  return uOwn + BaseFlowLogic::RestoreData(pIn + uOwn);
}

std::string BaseMatchLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowLogic::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseMatchLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowLogic::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_MatchState, kOwnDataSize) + strBase;
}
