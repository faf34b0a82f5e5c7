/*
 * Plays one timeline: a list of timed commands, a current time, the time of the step before and a
 * length raised to cover the command ends. Commands come in through AddCommand or LoadJSON and
 * belong to the event, which deletes them in Reset and ClearCommands. Update does the stepping: it
 * brings length and sort order up to date, executes the commands whose span touches the time since
 * the last step, and turns their answers into holding, stopping, rewinding or moving on.
 */
#include "common/ui/cVI2_2DEvent.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DEventDetail {
struct TypeName {
  uint32_t uType;
  const char* pszName;
};
const TypeName kNames[] = {
    {2, "ON CREATE"},
    {3, "ON DESTROY"},
    {4, "ON PRIME"},
    {5, "ON RE-ENTRY"},
    {6, "ON ACTIVATE"},
    {7, "ON FOCUS"},
    {8, "ON FOCUS LOSS"},
    {29, "ACCEPT PRESSED"},
    {30, "ACCEPT RELEASED"},
    {31, "ON LEFT PRESSED"},
    {32, "ON LEFT RELEASED"},
    {33, "ON RIGHT PRESSED"},
    {34, "ON RIGHT RELEASED"},
    {35, "ON UP PRESSED"},
    {36, "ON UP RELEASED"},
    {37, "ON DOWN PRESSED"},
    {38, "ON DOWN RELEASED"},
    {39, "ON PAUSE PRESSED"},
    {40, "ON PAUSE RELEASED"},
    {41, "ON BACK PRESSED"},
    {42, "ON BACK RELEASED"},
    {43, "ON CONTEXT 1 PRESSED"},
    {44, "ON CONTEXT 1 RELEASED"},
    {45, "ON CONTEXT 2 PRESSED"},
    {46, "ON CONTEXT 2 RELEASED"},
    {47, "ON WEAPON PANEL PRESSED"},
    {48, "ON WEAPON PANEL RELEASED"},
    {49, "ON CHAT PRESSED"},
    {50, "ON CHAT RELEASED"},
    {63, "ON DATA COMMIT"},
    {67, "ON MOUSE LEFT PRESSED "},
    {68, "ON MOUSE LEFT RELEASED"},
    {69, "ON MOUSE RIGHT PRESSED "},
    {70, "ON MOUSE RIGHT RELEASED"},
    {71, "ON MOUSE DOUBLE CLICK"},
    {76, "ON CONTEXT 3 PRESSED"},
    {77, "ON CONTEXT 3 RELEASED"},
    {78, "ON MODIFIED LOCK"},
    {81, "ON WEAPON PANEL TAB PRESSED"},
    {82, "ON WEAPON PANEL TAB RELEASED"},
};
const char* const kUserNames[20] = {
    "ON USER 1",  "ON USER 2",  "ON USER 3",  "ON USER 4",  "ON USER 5",  "ON USER 6",  "ON USER 7",
    "ON USER 8",  "ON USER 9",  "ON USER 10", "ON USER 11", "ON USER 12", "ON USER 13", "ON USER 14",
    "ON USER 15", "ON USER 16", "ON USER 17", "ON USER 18", "ON USER 19", "ON USER 20",
};

// The command list's positions present under "list", as numbers below the
// bound, in ascending order: a huge "loopMax" costs nothing.
std::vector<std::pair<int32_t, const Json::Value*>> PresentEntries(const Json::Value& list, int32_t iBound) {
  std::vector<std::pair<int32_t, const Json::Value*>> entries;
  if (!list.isObject()) return entries;
  for (auto it = list.begin(); it != list.end(); ++it) {
    const std::string strKey = it.name();
    // Nine digits at most keep the number below the int32 limit, so std::stoi cannot overflow. A
    // leading zero is refused, so "07" and "7" cannot both stand for position 7.
    if (strKey.empty() || strKey.size() > 9 || (strKey.size() > 1 && strKey[0] == '0')) continue;
    if (!std::all_of(strKey.begin(), strKey.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int32_t n = std::stoi(strKey);
    if (n < iBound) entries.emplace_back(n, &*it);
  }
  // The object hands out its keys in text order, "10" before "2", so the numbers are sorted to
  // bring the commands back in the order they were saved.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}
}  // namespace cVI2_2DEventDetail

cVI2_2DEvent::cVI2_2DEvent(cVI2_2DP* pOwner, uint32_t uType) {
  cVI2_2DEvent::Reset();
  m_pOwner = pOwner;
  m_Type = uType;
}

cVI2_2DEvent::~cVI2_2DEvent() { cVI2_2DEvent::Reset(); }

const char* cVI2_2DEvent::TypeName(uint32_t uType) {
  using namespace cVI2_2DEventDetail;
  if (uType >= 9 && uType <= 28) return kUserNames[uType - 9];
  for (const cVI2_2DEventDetail::TypeName& t : cVI2_2DEventDetail::kNames)
    if (t.uType == uType) return t.pszName;
  return "UNKNOWN EVENT";
}

// The copy starts inactive, unpaused and unsorted, because only the length-dirty bit is carried
// over. Both times are copied, but the viewed position stays 0. The caller has to set the owner.
cVI2_2DEvent* cVI2_2DEvent::Clone() const {
  cVI2_2DEvent* pClone = new cVI2_2DEvent(nullptr, m_Type);
  pClone->m_Flags = m_Flags & kFlagLengthDirty;
  pClone->m_fTime = m_fTime;
  pClone->m_fLastTime = m_fLastTime;
  pClone->m_Length = m_Length;
  pClone->m_editor_name = m_editor_name;
  for (const cVI2_2DAni* pCommand : m_Commands) {
    cVI2_2DAni* pCopy = pCommand->Clone();
    QEB_ASSERT(pCopy && "cani");
    if (pCopy) pClone->AddCommand(pCopy);
  }
  return pClone;
}

void cVI2_2DEvent::Reset() {
  m_pOwner = nullptr;
  m_Type = 0;
  m_fTime = 0.0f;
  m_fLastTime = 0.0f;
  m_Length = 0;
  m_fViewedPos = 0.0f;
  m_Flags = (m_Flags & ~(kFlagActive | kFlagSorted | kFlagPaused)) | kFlagLengthDirty;
  for (cVI2_2DAni* pCommand : m_Commands) delete pCommand;
  m_Commands.clear();
  m_editor_name.clear();
}

// Only raises the length, so whoever removes a command has to set m_Length to 0 first and run
// through the remaining ones again, as RemoveCommand and RecomputeLength do.
void cVI2_2DEvent::RaiseLength(const cVI2_2DAni* pCommand) {
  const float fEnd = pCommand->GetEndTime();
  // Lengths beyond the int32 range (from a file) are clamped there.
  if (fEnd > static_cast<float>(m_Length)) m_Length = static_cast<uint32_t>(std::max(cVI2_2DAni::WholeTicks(fEnd), 0));
}

cVI2_2DAni* cVI2_2DEvent::CreateCommand(uint32_t uAniType) {
  cVI2_2DAni* pCommand = cVI2_2DAni::Create(uAniType);
  if (!pCommand) return nullptr;
  pCommand->SetOwner(this);
  m_Commands.push_back(pCommand);
  return pCommand;
}

void cVI2_2DEvent::AddCommand(cVI2_2DAni* pCommand) {
  if (!pCommand) return;
  pCommand->SetOwner(this);
  m_Commands.push_back(pCommand);
  RaiseLength(pCommand);
  m_Flags &= ~kFlagSorted;
}

// The order of the rest is unchanged, so the sorted flag stays as it is. The caller owns the
// command afterwards. With ends at 10 and 40, taking out the second brings the length back from 40
// to 10.
bool cVI2_2DEvent::RemoveCommand(cVI2_2DAni* pCommand) {
  auto it = std::find(m_Commands.begin(), m_Commands.end(), pCommand);
  if (it == m_Commands.end()) return false;
  m_Commands.erase(it);
  m_Length = 0;
  for (const cVI2_2DAni* p : m_Commands) RaiseLength(p);
  return true;
}

void cVI2_2DEvent::ClearCommands() {
  for (cVI2_2DAni* pCommand : m_Commands) delete pCommand;
  m_Commands.clear();
  m_Flags = (m_Flags | kFlagLengthDirty) & ~kFlagSorted;
  m_Length = 0;
}

void cVI2_2DEvent::RecomputeLength() {
  if (!(m_Flags & kFlagLengthDirty)) return;
  m_Length = 0;
  for (const cVI2_2DAni* p : m_Commands) RaiseLength(p);
  m_Flags &= ~kFlagLengthDirty;
}

void cVI2_2DEvent::Advance(float fStep) {
  m_fLastTime = m_fTime;
  m_fTime += fStep;
  if (m_fTime <= 0.0f) m_fTime = 0.0f;
}

// Commands of different categories may share time. The spans count as half open, so 0 to 10 and 10
// to 20 do not overlap, while 0 to 11 and 10 to 20 do.
bool cVI2_2DEvent::HasOverlap(const cVI2_2DAni* pCommand) const {
  if (!pCommand) return false;
  for (const cVI2_2DAni* p : m_Commands) {
    if (p == pCommand || p->GetCategory() != pCommand->GetCategory()) continue;
    if (p->GetStartTime() < pCommand->GetEndTime() && pCommand->GetStartTime() < p->GetEndTime()) return true;
  }
  return false;
}

std::string cVI2_2DEvent::Describe() const {
  std::string str = TypeName(m_Type);
  if (!m_editor_name.empty()) str += " --> [" + m_editor_name + "]";
  return str;
}

int32_t cVI2_2DEvent::Update(float fStep) {
  RecomputeLength();
  if (m_Commands.size() > 1 && !(m_Flags & kFlagSorted)) {
    std::stable_sort(m_Commands.begin(), m_Commands.end(),
                     [](const cVI2_2DAni* a, const cVI2_2DAni* b) { return a->GetStartTime() < b->GetStartTime(); });
    m_Flags |= kFlagSorted;
  }
  // The window test uses the times at the start of the pass; a command that
  // jumps the event hands its new time to the later ones.
  const float fNow = m_fTime;
  const float fBefore = m_fLastTime;
  // Remembered because SnapEvent may run an inactive event: only one that was active and got
  // stopped by a command in this step skips the advance below.
  const bool bWasActive = IsActive();
  int32_t iResult = VI2ANI_RESULT_CONTINUE;
  float fHoldAt = 0.0f;
  // Commands may not add or remove commands while they run: iterate by index.
  for (size_t i = 0; i < m_Commands.size(); ++i) {
    cVI2_2DAni* pCommand = m_Commands[i];
    // With a last time of 4 and a current time of 6, a command from 5 to 10 runs and one from 2 to
    // 4 does not, as its end was reached in the step before.
    if (pCommand->GetStartTime() > fNow || pCommand->GetEndTime() <= fBefore) continue;
    const int32_t iCode = pCommand->Execute(m_fTime, fStep);
    // A later answer other than CONTINUE replaces an earlier one. ERROR and STOP_EVENT do not end
    // the loop, so the commands after them still run in this step.
    if (iCode != VI2ANI_RESULT_CONTINUE) iResult = iCode;
    if (iCode == VI2ANI_RESULT_ABORT || iCode == VI2ANI_RESULT_REWIND) break;
    if (iCode == VI2ANI_RESULT_HOLD) {
      fHoldAt = pCommand->GetStartTime();
      break;
    }
    pCommand->IsActiveAt(m_fTime);
  }
  switch (iResult) {
    case VI2ANI_RESULT_ERROR:
      VUZ_Print("Error in Animation");
      return VI2ANI_RESULT_ERROR;
    case VI2ANI_RESULT_HOLD:
      // Both times go to the start of the holding command. If it ends after its start, the next
      // step finds it inside the window and asks it again; the commands sorted after it wait.
      SetTimes(fHoldAt, fHoldAt);
      return VI2ANI_RESULT_HOLD;
    case VI2ANI_RESULT_STOP_EVENT:
      SetActive(false);
      // A stop at or past the end counts as finished: the event rewinds to 0 and answers ABORT.
      // Earlier than that the time is kept, so a later start can go on from there.
      if (m_fTime >= static_cast<float>(m_Length)) {
        SetTimes(0.0f, 0.0f);
        return VI2ANI_RESULT_ABORT;
      }
      return VI2ANI_RESULT_STOP_EVENT;
    case VI2ANI_RESULT_ABORT:
      return VI2ANI_RESULT_ABORT;
    case VI2ANI_RESULT_REWIND:
      StopAndRewind();
      return VI2ANI_RESULT_ABORT;
    default:
      // A command that stopped and rewound its event has the last word: a
      // stopped timeline does not move on.
      if (!IsActive() && bWasActive) return VI2ANI_RESULT_CONTINUE;
      // The end is tested before the time moves, so with length 60 the step at time 60 still runs
      // its commands and then finishes. An event of length 0 finishes in its first step.
      if (m_fTime >= static_cast<float>(m_Length)) {
        StopAndRewind();
        return VI2ANI_RESULT_ABORT;
      }
      Advance(fStep);
      return VI2ANI_RESULT_CONTINUE;
  }
}

bool cVI2_2DEvent::SaveJSON(Json::Value& value) const {
  value["m_active"] = (m_Flags & kFlagActive) != 0;
  value["m_sorted"] = (m_Flags & kFlagSorted) != 0;
  value["m_scenelength_dirty"] = (m_Flags & kFlagLengthDirty) != 0;
  value["m_paused"] = (m_Flags & kFlagPaused) != 0;
  value["m_event_type"] = static_cast<int>(m_Type);
  value["m_time_offset"] = static_cast<double>(m_fTime);
  value["m_last_time"] = static_cast<double>(m_fLastTime);
  value["m_scene_length"] = static_cast<Json::UInt>(m_Length);
  // LoadJSON ignores positions at or above this number, so it has to cover all the keys written to
  // "list".
  value["loopMax"] = static_cast<int>(m_Commands.size());
  value["m_viewed_pos"] = static_cast<double>(m_fViewedPos);
  if (!m_editor_name.empty()) value["m_editor_name"] = m_editor_name;
  Json::Value& list = value["list"];
  list = Json::Value(Json::objectValue);
  for (size_t i = 0; i < m_Commands.size(); ++i) {
    Json::Value command(Json::objectValue);
    m_Commands[i]->SaveJSON(command);
    list[std::to_string(i)] = command;
  }
  return true;
}

// Adds to the commands already held instead of replacing them, so it expects an empty event;
// cVI2_2DEventSys deletes the old one first.
bool cVI2_2DEvent::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  m_Flags = 0;
  if (Bool(Member(value, "m_active"))) m_Flags |= kFlagActive;
  if (Bool(Member(value, "m_sorted"))) m_Flags |= kFlagSorted;
  if (Bool(Member(value, "m_scenelength_dirty"))) m_Flags |= kFlagLengthDirty;
  if (Bool(Member(value, "m_paused"))) m_Flags |= kFlagPaused;
  m_Type = UInt(Member(value, "m_event_type"));
  m_fTime = Float(Member(value, "m_time_offset"));
  m_fLastTime = Float(Member(value, "m_last_time"));
  // The saved length is a floor here: RaiseLength below can lift it, and a lower true length is
  // found only when the length-dirty flag is set and Update recomputes.
  m_Length = UInt(Member(value, "m_scene_length"));
  m_fViewedPos = Float(Member(value, "m_viewed_pos"));
  const Json::Value& name = Member(value, "m_editor_name");
  if (name.isString() && !name.asString().empty()) m_editor_name = name.asString();
  const int32_t iLoopMax = std::min(Int(Member(value, "loopMax")), kMaxCommands);
  for (const auto& entry : cVI2_2DEventDetail::PresentEntries(Member(value, "list"), iLoopMax)) {
    const Json::Value& command = *entry.second;
    if (!command.isObject() || command.empty()) continue;
    const uint32_t uAniType = UInt(Member(command, "aniType")) & 0xFFFFu;
    cVI2_2DAni* pCommand = CreateCommand(uAniType);
    if (!pCommand) continue;
    pCommand->LoadJSON(command);
    RaiseLength(pCommand);
  }
  return true;
}
