/*
 * Holds the one global match record and the functions that read, write and check it. Getters and
 * setters go through Read and Write, which call the debug checks with the field's own address
 * before touching it, and list access goes through helpers that bound the index by the capacity. A
 * state word leads the record from dead through init and open to lock, with an optional sync and a
 * final phase after it; the transitions select the chunk the checks work with. Counts must be set
 * before the elements under them, since setting a count clears the elements' presence bits.
 */
#include "game/matchspec/MatchSpec.h"

#include "game/equipment/EquipEnum.h"
#include "game/matchspec/AddrMap.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/matchspec/MatchSpecWalkers.h"
#include "game/world/TeamColours.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

// The state word and the other globals of the MatchSpec.
uint32_t g_State = MatchSpec::kState_Dead;
// Kept outside the record, so neither Kill nor Initialise resets it. It stays until
// SetForceNetworkGame changes it.
bool g_bForceNetworkGame = false;
// Copied into the walker at the start of a walk, so a change takes effect with the next walk.
uint32_t g_uVersion = kMatchSpecCurrentVersion;
uint32_t g_uAbsentCount = 0;
uint32_t g_uObsoleteCount = 0;
// What one obsolete slot adds to the count: 1 normally and 0 during the completeness checks, so
// that checking a match does not alter the count.
uint32_t g_uCountIncrement = 1;

// The string getters return references, so they need an object that outlives the call when there
// is no element to refer to.
const XString& EmptyString() {
  static const XString s_Empty;
  return s_Empty;
}

// Element access with the index checks of the getters and setters. The
// count is a checked field of its own. Indices beyond the capacity never
// reach the element storage: the caller gets null.
template <class E, uint32_t N>
E* At(MsArray<E, N>& a, uint32_t Index) {
  // The count is checked as a read of its own, because it is a field with its own marks.
  MatchSpecDebug::CheckGet(&a.Count);
  const uint32_t m_Count = a.Count;
  QEB_ASSERT(Index < m_Count && "Out of bounds");
  // Two limits apply. The count is only asserted, while the capacity decides the result. With
  // capacity 6 and count 2, index 4 raises the assert and, if execution goes on, yields slot 4;
  // index 6 yields null.
  return Index < N ? &a.Elements[Index] : nullptr;
}

// Null means the team number is beyond the capacity, and the callers below test for it.
MatchTeam* Team(uint32_t uTeam) { return At(g_Ms.m_Match.Teams, uTeam); }

// Resolves the team first and then the creature within it, so null can come from either number.
MatchTeamZarn* Zarn(uint32_t uTeam, uint32_t uZarn) {
  MatchTeam* pTeam = Team(uTeam);
  return pTeam ? At(pTeam->Zarns, uZarn) : nullptr;
}

// The marks are found by address, so the field itself must be passed and not a copy. The result
// refers into the record and shows later writes.
template <class T>
const T& Read(const T& field) {
  MatchSpecDebug::CheckGet(&field);
  return field;
}

// The check runs before the assignment, so it sees the marks as they were. The cast lets a plain
// number be stored in a field of another type, as SetVehicleID does with its uint32_t kind.
template <class T, class P>
void Write(T& field, const P& value) {
  MatchSpecDebug::CheckSet(&field);
  field = static_cast<T>(value);
}

// Count setters: assert against the capacity (and change nothing when it
// is exceeded), write the count, then clear the presence bit of every
// element of the capacity.
template <class E, uint32_t N, class F>
bool SetCount(MsArray<E, N>& a, uint32_t Count, F element) {
  const uint32_t size = N;
  QEB_ASSERT(Count <= size);
  // Refusing before the write keeps the old count and the elements' presence bits. The result
  // tells callers whether they may go on to fill elements.
  if (Count > size) return false;
  Write(a.Count, Count);
  // Walks the full capacity and not just the new count. Going from 5 elements to 2 thus also
  // clears slots 2 to 4, which would otherwise still count as present.
  MatchSpecWalkers::WalkElementsInMode(a.Elements, N, MatchSpecDebug::kMode_ClearPresent, element);
  return true;
}

// Makes the callback that SetCount applies to an element. The type must be the list's element
// type, and the function the walk that belongs to it.
#define MS_ELEMENT_WALK(Type, Fn) \
  [](MatchSpecWalkers::DebugWalker& w, Type& x) { MatchSpecWalk::Fn(w, x); }

// Fills the 35 equipment names into a list of MatchTeamEquip or MatchSchemeEquip.
template <class E, uint32_t N, class F>
void FillEquipNames(MsArray<E, N>& a, F element) {
  // Stops when the list cannot hold the names, as the loop below would write past its end. The
  // names come after the count, whose walk clears the presence bits, and FindEquipEntry later
  // finds entries by them.
  if (!SetCount(a, EquipEnum::kEquip_NumSchemeEquip, element)) return;
  for (int32_t k = 0; k < EquipEnum::kEquip_NumSchemeEquip; ++k) Write(a.Elements[k].Name, EquipEnum::GetEquipName(k));
}

// The completeness checks walk with obsolete-slot counting off.
void CheckMatchComplete() {
  // Walks still report obsolete slots during a check, but each adds 0. The increment must go back
  // to 1 afterwards, or later loads would count none.
  g_uCountIncrement = 0;
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_Check);
  MatchSpec::WalkMatchChunk();
  g_uCountIncrement = 1;
}

void CheckFinalComplete() {
  // The final part has no fields: its walk is empty.
  g_uCountIncrement = 0;
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_Check);
  g_uCountIncrement = 1;
}

// A null name equals nothing, so a search with one finds no entry.
bool EqualsNoCase(const XString& a, const char* b) { return b && QebStricmp(a.c_str(), b) == 0; }

}  // namespace

// The static accessors work on this one instance, so there is a single match at a time.
MatchSpec g_Ms;

namespace MatchSpecWalkers {
// Called for an obsolete slot during a walk; the increment decides whether it counts.
void AddObsoletePass() { g_uObsoleteCount += g_uCountIncrement; }
}  // namespace MatchSpecWalkers

// Registers the fields that WalkMatch visits with the debug marks. A new field therefore has to be
// added to that walk to be registered here.
MatchSpec::MatchSpec() {
  MatchSpecWalkers::RegisterWalker w;
  MatchSpecWalk::WalkMatch(w, m_Match);
}

MatchSpec::~MatchSpec() {
  // Unregister in reverse address order: the mark map removes its last
  // entry in constant time.
  AddrMap& map = MatchSpecDebug::GetMarkMap();
  const uintptr_t uBegin = reinterpret_cast<uintptr_t>(this);
  const uintptr_t uEnd = uBegin + sizeof(MatchSpec);
  // The decrement in the condition makes the unsigned index run from the last entry down to 0, and
  // an empty map ends the loop at once. Going downwards also keeps the indices still to come valid
  // when an entry is removed.
  for (uint32_t i = map.GetCount(); i-- > 0;) {
    const uintptr_t uAddress = map.GetAddressAt(i);
    // The mark map is reached through a shared accessor, so only addresses inside this object's
    // own bytes are unregistered.
    if (uAddress >= uBegin && uAddress < uEnd) MatchSpecDebug::Unregister(reinterpret_cast<const void*>(uAddress));
  }
}

// --- walks ---

void MatchSpec::WalkMatchChunk() {
  MatchSpecWalkers::DebugWalker w;
  w.uVersion = g_uVersion;
  // The pushed names give the checks the path to the field being walked. Each push needs its pop,
  // innermost first.
  MatchSpecDebug::Push("MatchSpec", sizeof(MatchSpec), "g_Ms", nullptr);
  MatchSpecDebug::Push("Match", sizeof(Match), "m_Match", nullptr);
  MatchSpecWalk::WalkMatch(w, g_Ms.m_Match);
  MatchSpecDebug::Pop();
  MatchSpecDebug::Pop();
}

// Walks the match part like WalkMatchChunk and then enters and leaves the final part, which has no
// fields to visit.
void MatchSpec::WalkRecord() {
  MatchSpecWalkers::DebugWalker w;
  w.uVersion = g_uVersion;
  MatchSpecDebug::Push("MatchSpec", sizeof(MatchSpec), "g_Ms", nullptr);
  MatchSpecDebug::Push("Match", sizeof(Match), "m_Match", nullptr);
  MatchSpecWalk::WalkMatch(w, g_Ms.m_Match);
  MatchSpecDebug::Pop();
  MatchSpecDebug::Push("Final", sizeof(Final), "m_Final", nullptr);
  MatchSpecDebug::Pop();
  MatchSpecDebug::Pop();
}

// --- state ---

void MatchSpec::Initialise() {
  // A running match has to be ended with Kill or CloseFinal first, since the marks are about to be
  // reset.
  QEB_ASSERT(g_State == kState_Dead);
  // Marking the whole record with the taboo chunk, then the match part with
  // the match chunk (the final part has no fields), then clearing every set
  // mark leaves each field with the match chunk's bits and no set mark. One
  // pass gives exactly those marks: a match set-up walks the record once
  // here instead of three times.
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Match);
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_MarkClearSet);
  WalkRecord();
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Final);
  // Leaves the taboo chunk selected, so the match fields are not open for writing until OpenMatch
  // selects their chunk.
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Taboo);
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_ClearSet);
  g_State = kState_Init;
}

// From here until SyncMatch or LockMatch the setters of the match part are meant to be used.
void MatchSpec::OpenMatch() {
  QEB_ASSERT(g_State == kState_Init);
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Match);
  g_State = kState_Match_Open;
}

// Ends writing and checks the match like LockMatch, but stops in the sync state, from which
// LockMatch can still follow.
void MatchSpec::SyncMatch() {
  QEB_ASSERT(g_State == kState_Match_Open);
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Taboo);
  CheckMatchComplete();
  g_State = kState_Match_Sync;
}

void MatchSpec::LockMatch() {
  // Both states are accepted, so the sync step may be left out, as MatchParameters::Build does.
  QEB_ASSERT((g_State == kState_Match_Open) || (g_State == kState_Match_Sync));
  // Write access ends before the check, so the match is examined in its final form.
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Taboo);
  CheckMatchComplete();
  g_State = kState_Match_Lock;
}

void MatchSpec::OpenFinal() {
  // The final phase can only begin on a locked match.
  QEB_ASSERT(g_State == kState_Match_Lock);
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Final);
  g_State = kState_Final_Open;
}

void MatchSpec::SyncFinal() {
  QEB_ASSERT(g_State == kState_Final_Open);
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Taboo);
  CheckFinalComplete();
  g_State = kState_Final_Sync;
}

void MatchSpec::CloseFinal() {
  QEB_ASSERT((g_State == kState_Final_Open) || (g_State == kState_Final_Sync));
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Taboo);
  CheckFinalComplete();
  // Closing the final part ends the whole match: IsAlive turns false, and the next Initialise can
  // run without a Kill.
  g_State = kState_Dead;
}

// Returns to the locked state without asserting where it came from, so OpenFinal can be called
// again.
void MatchSpec::ResetFinal() {
  // Clearing the final part's set marks (it has no fields) with the checks
  // suspended.
  MatchSpecDebug::BeginHack();
  MatchSpecDebug::EndHack();
  g_State = kState_Match_Lock;
}

// Changes only the state word. Values and marks stay in the record until Initialise resets the
// marks, and it may be called in any state.
void MatchSpec::Kill() { g_State = kState_Dead; }
bool MatchSpec::IsAlive() { return g_State != kState_Dead; }
uint32_t MatchSpec::GetState() { return g_State; }

uint32_t MatchSpec::GetCurrentVersion() { return g_uVersion; }
void MatchSpec::SetCurrentVersion(uint32_t uVersion) { g_uVersion = uVersion; }
uint32_t MatchSpec::GetAbsentCount() { return g_uAbsentCount; }
uint32_t MatchSpec::GetObsoleteCount() { return g_uObsoleteCount; }

// Hooks for the text and binary units (MatchSpecWalkers.h).
void MatchSpecWalkers::ResetCounters() {
  g_uAbsentCount = 0;
  g_uObsoleteCount = 0;
}
// Puts back counts that were saved earlier, for example around a load that should not affect them.
void MatchSpecWalkers::SetCounters(uint32_t uAbsent, uint32_t uObsolete) {
  g_uAbsentCount = uAbsent;
  g_uObsoleteCount = uObsolete;
}
uint32_t MatchSpecWalkers::GetCountIncrement() { return g_uCountIncrement; }
// Sets the state directly, past the asserted transitions, and does not select a chunk. The caller
// has to keep the two in step.
void MatchSpecWalkers::SetState(uint32_t uState) { g_State = uState; }

// --- match-wide fields ---

#define MS_DEFINE(T, P, Name)                                       \
  P MatchSpec::Get##Name() { return Read(g_Ms.m_Match.Name); }      \
  void MatchSpec::Set##Name(P value) { Write(g_Ms.m_Match.Name, value); }
// Creates a getter and a setter for each entry of the list, so a plain match-wide field gets its
// accessors by being added there.
MATCHSPEC_MATCH_SCALARS(MS_DEFINE)
#undef MS_DEFINE

uint32_t MatchSpec::GetRoundTimeSecs() { return static_cast<uint32_t>(GetRoundTimeMins()) * 60u; }

bool MatchSpec::GetIsNetworkGame() {
  // The order of the tests matters. The forced flag wins even without a match, and a dead record
  // answers false without its field being read, so the question can be asked at any time.
  if (g_bForceNetworkGame) return true;
  if (g_State == kState_Dead) return false;
  return Read(g_Ms.m_Match.IsNetworkGame);
}

void MatchSpec::SetIsNetworkGame(bool bValue) { Write(g_Ms.m_Match.IsNetworkGame, bValue); }
void MatchSpec::SetForceNetworkGame(bool bForce) { g_bForceNetworkGame = bForce; }
bool MatchSpec::GetForceNetworkGame() { return g_bForceNetworkGame; }

uint8_t MatchSpec::GetNumRopeSwings() { return Read(g_Ms.m_Match.NumRopeSwings); }

void MatchSpec::SetNumRopeSwings(uint8_t NumRopeSwings) {
  // On 0 the earlier value stays and the field is not marked as written.
  QEB_ASSERT((NumRopeSwings > 0) &&
             "Number of rope swings is decremented each usage so must be greater then 0 to start");
  if (NumRopeSwings == 0) return;
  Write(g_Ms.m_Match.NumRopeSwings, NumRopeSwings);
}

// A null pointer skips that value together with its read check, so a caller can ask for just the
// ones it needs.
void MatchSpec::GetBonusValues(uint8_t* pSauce, uint8_t* pPaste, uint8_t* pSeeds, uint8_t* pTears) {
  Match& m = g_Ms.m_Match;
  if (pSauce) *pSauce = Read(m.SpecialSauce);
  if (pPaste) *pPaste = Read(m.DonkeyPaste);
  if (pSeeds) *pSeeds = Read(m.BananaBombSeeds);
  if (pTears) *pTears = Read(m.TearsOfAZarn);
}

void MatchSpec::SetBonusValues(uint8_t uSauce, uint8_t uPaste, uint8_t uSeeds, uint8_t uTears) {
  Match& m = g_Ms.m_Match;
  Write(m.SpecialSauce, uSauce);
  Write(m.DonkeyPaste, uPaste);
  Write(m.BananaBombSeeds, uSeeds);
  Write(m.TearsOfAZarn, uTears);
}

// --- counts ---

uint32_t MatchSpec::GetNumTeams() { return Read(g_Ms.m_Match.Teams.Count); }
uint32_t MatchSpec::GetNumAlliances() { return Read(g_Ms.m_Match.Alliances.Count); }
uint32_t MatchSpec::GetNumVehicles() { return Read(g_Ms.m_Match.Vehicles.Count); }
uint32_t MatchSpec::GetNumMines() { return Read(g_Ms.m_Match.Mines.Count); }
uint32_t MatchSpec::GetNumOilBarrels() { return Read(g_Ms.m_Match.OilBarrels.Count); }
uint32_t MatchSpec::GetNumCrates() { return Read(g_Ms.m_Match.Crates.Count); }
uint32_t MatchSpec::GetNumSentryGuns() { return Read(g_Ms.m_Match.SentryGuns.Count); }
uint32_t MatchSpec::GetNumElectromagnets() { return Read(g_Ms.m_Match.Electromagnets.Count); }
uint32_t MatchSpec::GetNumStarScores() { return Read(g_Ms.m_Match.StarScores.Count); }

// Gives 0 for a team number beyond the capacity, so loops over the creatures simply do not run.
uint32_t MatchSpec::GetNumZarns(uint32_t uTeam) {
  MatchTeam* p = Team(uTeam);
  return p ? Read(p->Zarns.Count) : 0;
}

uint32_t MatchSpec::GetTeamZarnCount(uint32_t uTeam) { return GetNumZarns(uTeam); }

uint32_t MatchSpec::GetNumAllianceTeams(uint32_t uAlliance) {
  MatchAlliance* p = At(g_Ms.m_Match.Alliances, uAlliance);
  return p ? Read(p->Teams.Count) : 0;
}

void MatchSpec::SetNumTeams(uint32_t uCount) {
  Match& m = g_Ms.m_Match;
  // Clears the presence bits of what WalkTeam visits in the team slots, so team data has to be
  // written after this call. A refused count leaves the lists alone.
  if (!SetCount(m.Teams, uCount, MS_ELEMENT_WALK(MatchTeam, WalkTeam))) return;
  // Only the teams in use get a named equipment list. SetTeamEquip depends on it, because it finds
  // its entry by name.
  for (uint32_t t = 0; t < uCount; ++t) FillEquipNames(m.Teams.Elements[t].Equip, MS_ELEMENT_WALK(MatchTeamEquip, WalkTeamEquip));
}

void MatchSpec::SetNumAlliances(uint32_t uCount) {
  SetCount(g_Ms.m_Match.Alliances, uCount, MS_ELEMENT_WALK(MatchAlliance, WalkAlliance));
}
void MatchSpec::SetNumVehicles(uint32_t uCount) {
  SetCount(g_Ms.m_Match.Vehicles, uCount, MS_ELEMENT_WALK(MatchVehicle, WalkVehicle));
}
void MatchSpec::SetNumMines(uint32_t uCount) { SetCount(g_Ms.m_Match.Mines, uCount, MS_ELEMENT_WALK(MatchMine, WalkMine)); }
void MatchSpec::SetNumOilBarrels(uint32_t uCount) {
  SetCount(g_Ms.m_Match.OilBarrels, uCount, MS_ELEMENT_WALK(MatchOilBarrel, WalkOilBarrel));
}
void MatchSpec::SetNumCrates(uint32_t uCount) {
  SetCount(g_Ms.m_Match.Crates, uCount, MS_ELEMENT_WALK(MatchCrate, WalkCrate));
}
void MatchSpec::SetNumSentryGuns(uint32_t uCount) {
  SetCount(g_Ms.m_Match.SentryGuns, uCount, MS_ELEMENT_WALK(MatchSentryGun, WalkSentryGun));
}
void MatchSpec::SetNumElectromagnets(uint32_t uCount) {
  SetCount(g_Ms.m_Match.Electromagnets, uCount, MS_ELEMENT_WALK(MatchElectromagnet, WalkElectromagnet));
}

void MatchSpec::SetNumAllianceTeams(uint32_t uAlliance, uint32_t uCount) {
  MatchAlliance* p = At(g_Ms.m_Match.Alliances, uAlliance);
  if (!p) return;
  // The elements are bare numbers without a walk function of their own, so the callback describes
  // the single field itself.
  SetCount(p->Teams, uCount, [](MatchSpecWalkers::DebugWalker& w, uint32_t& x) {
    w.ElementLeaf(MsFieldInfo{"uint32", 4, MatchSpecWalk::kAllianceTeamsName, "value = 0;", 121}, x);
  });
}

// Sets the count outright, up to the capacity, and clears the creatures' presence bits. It
// therefore comes before the creature setters.
void MatchSpec::SetTeamZarnCount(uint32_t uTeam, uint32_t uCount) {
  MatchTeam* p = Team(uTeam);
  if (!p) return;
  SetCount(p->Zarns, uCount, MS_ELEMENT_WALK(MatchTeamZarn, WalkZarn));
}

// Can only keep or lower the count: from 4 creatures, 3 is accepted, while 5 raises the assert and
// changes nothing. Use SetTeamZarnCount to set a larger number.
void MatchSpec::SetNumZarns(uint32_t TeamIndex, uint32_t NumZarns) {
  MatchTeam* p = Team(TeamIndex);
  if (!p) return;
  QEB_ASSERT(NumZarns <= g_Ms.m_Match.Teams[TeamIndex].Zarns.GetCount());
  if (NumZarns > p->Zarns.GetCount()) return;
  SetTeamZarnCount(TeamIndex, NumZarns);
}

// Restores the names of the match-wide list and clears its presence bits, so crate settings have
// to be written again afterwards.
void MatchSpec::ResetSchemeEquip() {
  FillEquipNames(g_Ms.m_Match.Equip, MS_ELEMENT_WALK(MatchSchemeEquip, WalkSchemeEquip));
}

// --- teams ---

#define MS_DEFINE(T, P, Name)                                               \
  P MatchSpec::GetTeam##Name(uint32_t uTeam) {                              \
    MatchTeam* p = Team(uTeam);                                             \
    if (!p) {                                                               \
      static const T s_Default{};                                           \
      return s_Default;                                                     \
    }                                                                       \
    return Read(p->Name);                                                   \
  }                                                                         \
  void MatchSpec::SetTeam##Name(uint32_t uTeam, P value) {                  \
    MatchTeam* p = Team(uTeam);                                             \
    if (p) Write(p->Name, value);                                           \
  }
// For a team beyond the capacity the getter returns a static default and the setter does nothing.
// The default is static because P can be a reference type, and a reference to a local would not
// outlive the call.
MATCHSPEC_TEAM_SCALARS(MS_DEFINE)
#undef MS_DEFINE

#define MS_DEFINE(T, P, Name)                                  \
  void MatchSpec::SetTeam##Name(uint32_t uTeam, P value) {     \
    MatchTeam* p = Team(uTeam);                                \
    if (p) Write(p->Name, value);                              \
  }
MATCHSPEC_TEAM_RESOURCES(MS_DEFINE)
MATCHSPEC_TEAM_SETONLY(MS_DEFINE)
#undef MS_DEFINE

const XString& MatchSpec::GetTeamTitleContent(uint32_t uTeam) {
  MatchTeam* p = Team(uTeam);
  return p ? Read(p->m_Title.Content) : EmptyString();
}

bool MatchSpec::GetTeamTitleIsIdent(uint32_t uTeam) {
  MatchTeam* p = Team(uTeam);
  return p ? Read(p->m_Title.IsIdent) : false;
}

void MatchSpec::SetTeamTitle(uint32_t uTeam, bool bIsIdent, const XString& content) {
  MatchTeam* p = Team(uTeam);
  // Returns before either part is written, so the ident flag and the content change together or
  // not at all.
  if (!p) return;
  Write(p->m_Title.IsIdent, bIsIdent);
  Write(p->m_Title.Content, content);
}

void MatchSpec::GetTeamBonusValues(uint32_t uTeam, uint8_t* pSauce, uint8_t* pPaste, uint8_t* pSeeds,
                                   uint8_t* pTears) {
  MatchTeam* p = Team(uTeam);
  // The outputs stay as they were for a team beyond the capacity, so the caller should give them
  // starting values.
  if (!p) return;
  if (pSauce) *pSauce = Read(p->BonusSauce);
  if (pPaste) *pPaste = Read(p->BonusPaste);
  if (pSeeds) *pSeeds = Read(p->BonusSeeds);
  if (pTears) *pTears = Read(p->BonusTears);
}

void MatchSpec::SetTeamBonusValues(uint32_t uTeam, uint8_t uSauce, uint8_t uPaste, uint8_t uSeeds, uint8_t uTears) {
  MatchTeam* p = Team(uTeam);
  if (!p) return;
  Write(p->BonusSauce, uSauce);
  Write(p->BonusPaste, uPaste);
  Write(p->BonusSeeds, uSeeds);
  Write(p->BonusTears, uTears);
}

namespace {
// The first entry in use of an equipment list whose name equals the
// equipment's name, without regard to case.
template <class E, uint32_t N>
E* FindEquipEntry(MsArray<E, N>& a, int32_t nEquip) {
  const char* pszName = EquipEnum::GetEquipName(nEquip);
  const uint32_t uCount = Read(a.Count);
  // Stops at the count and also at the capacity, so even a count that is too large cannot lead
  // past the list. Of two entries with the same name the first one is used.
  for (uint32_t i = 0; i < uCount && i < N; ++i)
    if (EqualsNoCase(Read(a.Elements[i].Name), pszName)) return &a.Elements[i];
  return nullptr;
}
}  // namespace

// A result of 0 can mean stored ammo of 0, equipment missing from the list or a team beyond the
// capacity.
uint8_t MatchSpec::GetTeamEquipAmmo(uint32_t uTeam, int32_t nEquip) {
  MatchTeam* p = Team(uTeam);
  MatchTeamEquip* e = p ? FindEquipEntry(p->Equip, nEquip) : nullptr;
  return e ? Read(e->Ammo) : 0;
}

uint8_t MatchSpec::GetTeamEquipDelay(uint32_t uTeam, int32_t nEquip) {
  MatchTeam* p = Team(uTeam);
  MatchTeamEquip* e = p ? FindEquipEntry(p->Equip, nEquip) : nullptr;
  return e ? Read(e->Delay) : 0;
}

void MatchSpec::SetTeamEquip(uint32_t uTeam, int32_t nEquip, uint8_t uAmmo, uint8_t uDelay) {
  MatchTeam* p = Team(uTeam);
  MatchTeamEquip* e = p ? FindEquipEntry(p->Equip, nEquip) : nullptr;
  // Equipment that is not in the team's list is ignored; no entry is added. The list has to be
  // filled by SetNumTeams or a load first.
  if (!e) return;
  Write(e->Ammo, uAmmo);
  Write(e->Delay, uDelay);
}

// Looks in the match-wide list, so the answer is the same for each team.
bool MatchSpec::IsEquipCrateSpawnEnabled(int32_t nEquip) {
  MatchSchemeEquip* e = FindEquipEntry(g_Ms.m_Match.Equip, nEquip);
  return e ? Read(e->CrateSpawn) : false;
}

void MatchSpec::SetEquipCrateSpawn(int32_t nEquip, bool bValue) {
  MatchSchemeEquip* e = FindEquipEntry(g_Ms.m_Match.Equip, nEquip);
  if (e) Write(e->CrateSpawn, bValue);
}

// The character name doubles as the marker: a team with any name is computer-controlled. A team
// beyond the capacity reads as an empty default and so counts as human.
bool MatchSpec::IsAITeam(uint32_t uTeam) { return !GetTeamAICharacter(uTeam).IsEmpty(); }

// Adds up the health of the creatures in use, for example 400 for four with 100 each.
uint32_t MatchSpec::GetTeamTotalHealth(uint32_t uTeam) {
  MatchTeam* p = Team(uTeam);
  if (!p) return 0;
  uint32_t uTotal = 0;
  const uint32_t uCount = Read(p->Zarns.Count);
  for (uint32_t i = 0; i < uCount && i < kMaxTeamZarns; ++i) uTotal += Read(p->Zarns.Elements[i].Health);
  return uTotal;
}

// The leading colons select the free function. Without them the name would find this member, which
// takes the same kind of argument, and it would call itself without end.
uint32_t MatchSpec::GetTeamColour(uint32_t uTeam) { return ::GetTeamColour(GetTeamColourIndex(uTeam)); }

// --- creatures ---

#define MS_DEFINE(T, P, Name)                                                  \
  P MatchSpec::GetZarn##Name(uint32_t uTeam, uint32_t uZarn) {                 \
    MatchTeamZarn* p = Zarn(uTeam, uZarn);                                     \
    if (!p) {                                                                  \
      static const T s_Default{};                                              \
      return s_Default;                                                        \
    }                                                                          \
    return Read(p->Name);                                                      \
  }                                                                            \
  void MatchSpec::SetZarn##Name(uint32_t uTeam, uint32_t uZarn, P value) {     \
    MatchTeamZarn* p = Zarn(uTeam, uZarn);                                     \
    if (p) Write(p->Name, value);                                              \
  }
// Same pattern as the team accessors, with team and creature number: a static default on reading
// and no effect on writing when either is beyond its capacity.
MATCHSPEC_ZARN_SCALARS(MS_DEFINE)
#undef MS_DEFINE

const XString& MatchSpec::GetZarnUGCRestrictedName(uint32_t uTeam, uint32_t uZarn) {
  MatchTeamZarn* p = Zarn(uTeam, uZarn);
  return p ? Read(p->UGCRestrictedName) : EmptyString();
}

void MatchSpec::SetZarnUGCRestrictedName(uint32_t uTeam, uint32_t uZarn, const XString& name) {
  MatchTeamZarn* p = Zarn(uTeam, uZarn);
  if (p) Write(p->UGCRestrictedName, name);
}

const XString& MatchSpec::GetZarnTitleContent(uint32_t uTeam, uint32_t uZarn) {
  MatchTeamZarn* p = Zarn(uTeam, uZarn);
  return p ? Read(p->m_Title.Content) : EmptyString();
}

bool MatchSpec::GetZarnTitleIsIdent(uint32_t uTeam, uint32_t uZarn) {
  MatchTeamZarn* p = Zarn(uTeam, uZarn);
  return p ? Read(p->m_Title.IsIdent) : false;
}

void MatchSpec::SetZarnTitle(uint32_t uTeam, uint32_t uZarn, bool bIsIdent, const XString& content) {
  MatchTeamZarn* p = Zarn(uTeam, uZarn);
  if (!p) return;
  Write(p->m_Title.IsIdent, bIsIdent);
  Write(p->m_Title.Content, content);
}

// --- alliances ---

namespace {
// Applies the two limits of At to a position inside an alliance: the stored count is asserted and
// the capacity decides about null.
uint32_t* AllianceSlot(uint32_t uAlliance, uint32_t Index) {
  MatchAlliance* p = At(g_Ms.m_Match.Alliances, uAlliance);
  if (!p) return nullptr;
  MatchSpecDebug::CheckGet(&p->Teams.Count);
  const uint32_t m_Count = p->Teams.Count;
  QEB_ASSERT(Index < m_Count);
  return Index < kMaxAllianceTeams ? &p->Teams.Elements[Index] : nullptr;
}
}  // namespace

// The fallback 0 is also a valid team number, so callers should keep the position below
// GetNumAllianceTeams.
uint32_t MatchSpec::GetAllianceTeam(uint32_t uAlliance, uint32_t uPosition) {
  uint32_t* p = AllianceSlot(uAlliance, uPosition);
  return p ? Read(*p) : 0;
}

// SetNumAllianceTeams has to come first, since the position is checked against its count.
void MatchSpec::SetAllianceTeam(uint32_t uAlliance, uint32_t uPosition, uint32_t uTeam) {
  uint32_t* p = AllianceSlot(uAlliance, uPosition);
  if (p) Write(*p, uTeam);
}

const XString& MatchSpec::GetAllianceTitleLabel(uint32_t uAlliance) {
  MatchAlliance* p = At(g_Ms.m_Match.Alliances, uAlliance);
  return p ? Read(p->TitleLabel) : EmptyString();
}

void MatchSpec::SetAllianceTitleLabel(uint32_t uAlliance, const XString& label) {
  MatchAlliance* p = At(g_Ms.m_Match.Alliances, uAlliance);
  if (p) Write(p->TitleLabel, label);
}

// Searches the alliances in order and returns the first that lists the team. With team 1 listed in
// alliance 1 only, it passes over alliance 0 and returns 1. A team found nowhere raises an assert
// and gives -1.
int32_t MatchSpec::GetTeamAlliance(uint32_t TeamIndex) {
  QEB_ASSERT(TeamIndex != ~0u);
  const uint32_t uAlliances = GetNumAlliances();
  for (uint32_t a = 0; a < uAlliances && a < kMaxAlliances; ++a) {
    const uint32_t uTeams = GetNumAllianceTeams(a);
    for (uint32_t i = 0; i < uTeams && i < kMaxAllianceTeams; ++i)
      if (GetAllianceTeam(a, i) == TeamIndex) return static_cast<int32_t>(a);
  }
  QEB_ASSERT(false && "Team alliance not found - not set up correctly?");
  return -1;
}

bool MatchSpec::AreTeamsAllied(uint32_t uTeamA, uint32_t uTeamB) {
  // Team numbers run from 0 to 5. Larger ones, such as ~0u for no team, are answered here, because
  // GetTeamAlliance would assert on them.
  if (uTeamA > 5 || uTeamB > 5) return false;
  return GetTeamAlliance(uTeamA) == GetTeamAlliance(uTeamB);
}

namespace {
// Counts the teams of an alliance with and without a computer character.
void CountAllianceKinds(uint32_t uAlliance, uint32_t& uAI, uint32_t& uHuman) {
  // Set before the loop, so an alliance without teams reports 0 for both kinds.
  uAI = uHuman = 0;
  const uint32_t uTeams = MatchSpec::GetNumAllianceTeams(uAlliance);
  for (uint32_t i = 0; i < uTeams && i < kMaxAllianceTeams; ++i) {
    if (MatchSpec::IsAITeam(MatchSpec::GetAllianceTeam(uAlliance, i)))
      ++uAI;
    else
      ++uHuman;
  }
}
}  // namespace

bool MatchSpec::AllianceHasAITeam(uint32_t uAlliance) {
  uint32_t uAI, uHuman;
  CountAllianceKinds(uAlliance, uAI, uHuman);
  return uAI > 0;
}

bool MatchSpec::AllianceHasHumanTeam(uint32_t uAlliance) {
  uint32_t uAI, uHuman;
  CountAllianceKinds(uAlliance, uAI, uHuman);
  return uHuman > 0;
}

// Tests that no human team is present, so an alliance without teams passes as well. The same holds
// for IsAllianceAllHuman, and both can then be true at once.
bool MatchSpec::IsAllianceAllAI(uint32_t uAlliance) {
  uint32_t uAI, uHuman;
  CountAllianceKinds(uAlliance, uAI, uHuman);
  return uHuman == 0;
}

// With two computer teams and one human team, this and IsAllianceAllAI are both false.
bool MatchSpec::IsAllianceAllHuman(uint32_t uAlliance) {
  uint32_t uAI, uHuman;
  CountAllianceKinds(uAlliance, uAI, uHuman);
  return uAI == 0;
}

// --- star scores ---

uint32_t MatchSpec::GetStarScore(uint32_t uIndex) {
  StarInfo* p = At(g_Ms.m_Match.StarScores, uIndex);
  return p ? Read(p->RequiredScore) : 0;
}

void MatchSpec::SetStarScore(uint32_t uIndex, uint32_t uScore) {
  MsArray<StarInfo, kMaxStarScores>& a = g_Ms.m_Match.StarScores;
  // The list always has its full size, so the first write after the marks were cleared sets the
  // count. Doing so on each call would clear the presence bits of scores already written.
  if (!MatchSpecDebug::IsSet(&a.Count)) {
    SetCount(a, kMaxStarScores, MS_ELEMENT_WALK(StarInfo, WalkStarInfo));
  } else if (a.Count != kMaxStarScores) {
    // The count already carries a set mark at this point, so it is corrected with the checks
    // suspended. The elements' bits are left alone, unlike with SetCount.
    MatchSpecDebug::BeginHack();
    Write(a.Count, kMaxStarScores);
    MatchSpecDebug::EndHack();
  }
  StarInfo* p = At(a, uIndex);
  if (p) Write(p->RequiredScore, uScore);
}

// --- placed objects ---

VehicleID MatchSpec::GetVehicleID(uint32_t uIndex) {
  MatchVehicle* p = At(g_Ms.m_Match.Vehicles, uIndex);
  return p ? Read(p->VehicleID) : kVehicle_None;
}

void MatchSpec::SetVehicleID(uint32_t uIndex, uint32_t uKind) {
  // Checked before the number is stored as a vehicle id. An invalid kind leaves the slot as it
  // was.
  if (!MatchSpecDebug::IsValidVehicleId(uKind)) {
    QEB_ASSERT(!"MatchSpec::SetVehicleID - Attempted to set invalid vehicle ID!");
    return;
  }
  MatchVehicle* p = At(g_Ms.m_Match.Vehicles, uIndex);
  if (p) Write(p->VehicleID, uKind);
}

// The remaining vehicle fields need no validation, so their accessors are generated. The id has
// its own pair above.
#define MS_DEFINE(T, P, Name)                                        \
  P MatchSpec::GetVehicle##Name(uint32_t uIndex) {                   \
    MatchVehicle* p = At(g_Ms.m_Match.Vehicles, uIndex);             \
    if (!p) {                                                        \
      static const T s_Default{};                                    \
      return s_Default;                                              \
    }                                                                \
    return Read(p->Name);                                            \
  }                                                                  \
  void MatchSpec::SetVehicle##Name(uint32_t uIndex, P value) {       \
    MatchVehicle* p = At(g_Ms.m_Match.Vehicles, uIndex);             \
    if (p) Write(p->Name, value);                                    \
  }
MATCHSPEC_VEHICLE_SCALARS(MS_DEFINE)
#undef MS_DEFINE

namespace {
// Placed-object access with the object's own count assertion.
template <class E, uint32_t N>
E* Placed(MsArray<E, N>& a, uint32_t index, bool bInRange) {
  MatchSpecDebug::CheckGet(&a.Count);
  (void)bInRange;
  // The callers assert the index against the count themselves, so here only the capacity decides
  // between a slot and null.
  return index < N ? &a.Elements[index] : nullptr;
}
}  // namespace

int32_t MatchSpec::GetMineID(uint32_t uIndex) {
  MatchMine* p = At(g_Ms.m_Match.Mines, uIndex);
  return p ? Read(p->ID) : 0;
}

// Beyond the capacity the result is a default vector, returned by value like a stored one.
XVector2f MatchSpec::GetMinePosition(uint32_t index) {
  MsArray<MatchMine, kMaxMines>& a = g_Ms.m_Match.Mines;
  const uint32_t mineCount = Read(a.Count);
  QEB_ASSERT(index < mineCount);
  MatchMine* p = Placed(a, index, index < mineCount);
  return p ? Read(p->Position) : XVector2f{};
}

bool MatchSpec::GetMineIsDud(uint32_t index) {
  MsArray<MatchMine, kMaxMines>& a = g_Ms.m_Match.Mines;
  const uint32_t mineCount = Read(a.Count);
  QEB_ASSERT(index < mineCount);
  MatchMine* p = Placed(a, index, index < mineCount);
  return p ? Read(p->IsDud) : false;
}

bool MatchSpec::GetMinePlaceOnGround(uint32_t uIndex) {
  MatchMine* p = At(g_Ms.m_Match.Mines, uIndex);
  return p ? Read(p->PlaceOnGround) : false;
}

// SetNumMines has to make room first. The mine's ID is not written here and keeps its value.
void MatchSpec::SetMine(uint32_t index, const XVector2f& position, bool bIsDud, bool bPlaceOnGround) {
  MsArray<MatchMine, kMaxMines>& a = g_Ms.m_Match.Mines;
  const uint32_t mineCount = Read(a.Count);
  QEB_ASSERT(index < mineCount);
  MatchMine* p = Placed(a, index, index < mineCount);
  if (!p) return;
  Write(p->Position, position);
  Write(p->IsDud, bIsDud);
  Write(p->PlaceOnGround, bPlaceOnGround);
}

int32_t MatchSpec::GetOilBarrelID(uint32_t uIndex) {
  MatchOilBarrel* p = At(g_Ms.m_Match.OilBarrels, uIndex);
  return p ? Read(p->ID) : 0;
}

XVector2f MatchSpec::GetOilBarrelPosition(uint32_t index) {
  MsArray<MatchOilBarrel, kMaxOilBarrels>& a = g_Ms.m_Match.OilBarrels;
  const uint32_t barrelCount = Read(a.Count);
  QEB_ASSERT(index < barrelCount);
  MatchOilBarrel* p = Placed(a, index, index < barrelCount);
  return p ? Read(p->Position) : XVector2f{};
}

bool MatchSpec::GetOilBarrelPlaceOnGround(uint32_t uIndex) {
  MatchOilBarrel* p = At(g_Ms.m_Match.OilBarrels, uIndex);
  return p ? Read(p->PlaceOnGround) : false;
}

// Like SetMine, it needs the count set beforehand and leaves the barrel's ID alone.
void MatchSpec::SetOilBarrel(uint32_t index, const XVector2f& position, bool bPlaceOnGround) {
  MsArray<MatchOilBarrel, kMaxOilBarrels>& a = g_Ms.m_Match.OilBarrels;
  const uint32_t barrelCount = Read(a.Count);
  QEB_ASSERT(index < barrelCount);
  MatchOilBarrel* p = Placed(a, index, index < barrelCount);
  if (!p) return;
  Write(p->Position, position);
  Write(p->PlaceOnGround, bPlaceOnGround);
}

// Each output is optional: a null pointer skips the field and its read check. Beyond the capacity
// no output is written. The further contents come from GetCrateExtraContents.
void MatchSpec::GetCrate(uint32_t index, XVector2f* pPosition, bool* pPlaceOnGround, uint32_t* pTypeIndex,
                         uint32_t* pContentIndex, uint32_t* pCustomAmmo, bool* pIsVital, bool* pIsIndestructible,
                         int32_t* pAlliance) {
  MsArray<MatchCrate, kMaxCrates>& a = g_Ms.m_Match.Crates;
  const uint32_t crateCount = Read(a.Count);
  QEB_ASSERT(index < crateCount);
  MatchCrate* p = Placed(a, index, index < crateCount);
  if (!p) return;
  if (pPosition) *pPosition = Read(p->Position);
  if (pPlaceOnGround) *pPlaceOnGround = Read(p->PlaceOnGround);
  if (pTypeIndex) *pTypeIndex = Read(p->TypeIndex);
  if (pContentIndex) *pContentIndex = Read(p->ContentIndex);
  if (pCustomAmmo) *pCustomAmmo = Read(p->CustomAmmo);
  if (pIsVital) *pIsVital = Read(p->IsVital);
  if (pIsIndestructible) *pIsIndestructible = Read(p->IsIndestructible);
  if (pAlliance) *pAlliance = Read(p->Alliance);
}

void MatchSpec::GetCrateExtraContents(uint32_t index, uint32_t* pContentIndex2, uint32_t* pCustomAmmo2,
                                      uint32_t* pContentIndex3, uint32_t* pCustomAmmo3, uint32_t* pContentIndex4,
                                      uint32_t* pCustomAmmo4) {
  MsArray<MatchCrate, kMaxCrates>& a = g_Ms.m_Match.Crates;
  const uint32_t crateCount = Read(a.Count);
  QEB_ASSERT(index < crateCount);
  MatchCrate* p = Placed(a, index, index < crateCount);
  if (!p) return;
  if (pContentIndex2) *pContentIndex2 = Read(p->ContentIndex_2);
  if (pCustomAmmo2) *pCustomAmmo2 = Read(p->CustomAmmo_2);
  if (pContentIndex3) *pContentIndex3 = Read(p->ContentIndex_3);
  if (pCustomAmmo3) *pCustomAmmo3 = Read(p->CustomAmmo_3);
  if (pContentIndex4) *pContentIndex4 = Read(p->ContentIndex_4);
  if (pCustomAmmo4) *pCustomAmmo4 = Read(p->CustomAmmo_4);
}

int32_t MatchSpec::GetCrateID(uint32_t uIndex) {
  MatchCrate* p = At(g_Ms.m_Match.Crates, uIndex);
  return p ? Read(p->ID) : 0;
}

// Writes the main content only. The crate's ID, its alliance and the contents 2 to 4 keep what
// they had.
void MatchSpec::SetCrate(uint32_t index, const XVector2f& position, bool bPlaceOnGround, uint32_t uTypeIndex,
                         uint32_t uContentIndex, uint32_t uCustomAmmo, bool bIsVital, bool bIsIndestructible) {
  MsArray<MatchCrate, kMaxCrates>& a = g_Ms.m_Match.Crates;
  const uint32_t crateCount = Read(a.Count);
  QEB_ASSERT(index < crateCount);
  MatchCrate* p = Placed(a, index, index < crateCount);
  if (!p) return;
  Write(p->Position, position);
  Write(p->PlaceOnGround, bPlaceOnGround);
  Write(p->TypeIndex, uTypeIndex);
  Write(p->ContentIndex, uContentIndex);
  Write(p->CustomAmmo, uCustomAmmo);
  Write(p->IsVital, bIsVital);
  Write(p->IsIndestructible, bIsIndestructible);
}

// Fills the contents 2 to 4 of a crate whose first content is set by SetCrate. The two write
// different fields, so their order does not matter once SetNumCrates has run.
void MatchSpec::SetCrateExtraContents(uint32_t index, uint32_t uContentIndex2, uint32_t uCustomAmmo2,
                                      uint32_t uContentIndex3, uint32_t uCustomAmmo3, uint32_t uContentIndex4,
                                      uint32_t uCustomAmmo4) {
  MsArray<MatchCrate, kMaxCrates>& a = g_Ms.m_Match.Crates;
  const uint32_t crateCount = Read(a.Count);
  QEB_ASSERT(index < crateCount);
  MatchCrate* p = Placed(a, index, index < crateCount);
  if (!p) return;
  Write(p->ContentIndex_2, uContentIndex2);
  Write(p->CustomAmmo_2, uCustomAmmo2);
  Write(p->ContentIndex_3, uContentIndex3);
  Write(p->CustomAmmo_3, uCustomAmmo3);
  Write(p->ContentIndex_4, uContentIndex4);
  Write(p->CustomAmmo_4, uCustomAmmo4);
}

void MatchSpec::GetSentryGun(uint32_t index, int32_t* pOwningTeam, XVector2f* pPosition, bool* pPlaceOnGround) {
  MsArray<MatchSentryGun, kMaxSentryGuns>& a = g_Ms.m_Match.SentryGuns;
  const uint32_t gunCount = Read(a.Count);
  QEB_ASSERT(index < gunCount);
  MatchSentryGun* p = Placed(a, index, index < gunCount);
  if (!p) return;
  if (pOwningTeam) *pOwningTeam = Read(p->OwningTeam);
  if (pPosition) *pPosition = Read(p->Position);
  if (pPlaceOnGround) *pPlaceOnGround = Read(p->PlaceOnGround);
}

// The owning team is signed and stored without a range check, so its meaning is up to the caller.
void MatchSpec::SetSentryGun(uint32_t index, int32_t nOwningTeam, const XVector2f& position, bool bPlaceOnGround) {
  MsArray<MatchSentryGun, kMaxSentryGuns>& a = g_Ms.m_Match.SentryGuns;
  const uint32_t gunCount = Read(a.Count);
  QEB_ASSERT(index < gunCount);
  MatchSentryGun* p = Placed(a, index, index < gunCount);
  if (!p) return;
  Write(p->OwningTeam, nOwningTeam);
  Write(p->Position, position);
  Write(p->PlaceOnGround, bPlaceOnGround);
}

void MatchSpec::GetElectromagnet(uint32_t index, bool* pAttract, bool* pEverlasting, XVector2f* pPosition,
                                 bool* pPlaceOnGround) {
  MsArray<MatchElectromagnet, kMaxElectromagnets>& a = g_Ms.m_Match.Electromagnets;
  const uint32_t electromagnetCount = Read(a.Count);
  QEB_ASSERT(index < electromagnetCount);
  MatchElectromagnet* p = Placed(a, index, index < electromagnetCount);
  if (!p) return;
  if (pAttract) *pAttract = Read(p->Attract);
  if (pEverlasting) *pEverlasting = Read(p->Everlasting);
  if (pPosition) *pPosition = Read(p->Position);
  if (pPlaceOnGround) *pPlaceOnGround = Read(p->PlaceOnGround);
}

// SetNumElectromagnets has to run first: it sets the count asserted here and clears the presence
// bits that these writes build up again.
void MatchSpec::SetElectromagnet(uint32_t index, bool bAttract, bool bEverlasting, const XVector2f& position,
                                 bool bPlaceOnGround) {
  MsArray<MatchElectromagnet, kMaxElectromagnets>& a = g_Ms.m_Match.Electromagnets;
  const uint32_t magnetCount = Read(a.Count);
  QEB_ASSERT(index < magnetCount);
  MatchElectromagnet* p = Placed(a, index, index < magnetCount);
  if (!p) return;
  Write(p->Attract, bAttract);
  Write(p->Everlasting, bEverlasting);
  Write(p->Position, position);
  Write(p->PlaceOnGround, bPlaceOnGround);
}
