/*
 * Keeps one global mode, a table of logical address ranges and a count that suspends the checks.
 * SetMode begins a phase with an empty table, RegisterLogicalRange fills it during simulation and
 * IsLogicalAddress searches it. The two Check functions hold the mode against the kind of access,
 * unless BeginHack has raised the count.
 */
#include "game/tasktree/Property.h"

#include <mutex>

#include "qeb/xbase/QebAssert.h"

namespace Property {

ModeEnum g_Mode = kMode_Outside;

namespace {

Item g_ItemArray[g_ItemLimit];
uint32_t g_ItemCount = 0;
int32_t g_HackMode = 0;
bool g_bSimulationUpdate = false;
std::recursive_mutex g_HackSection;
bool g_bHackSectionInitialised = false;

}  // namespace

void SetMode(ModeEnum Mode) {
  QEB_ASSERT((Property::g_Mode == kMode_Outside) || (Mode == kMode_Outside));
  g_Mode = Mode;
  // Ranges recorded in an earlier phase may point at memory since freed, so they must not outlive
  // the mode.
  g_ItemCount = 0;
}

ModeEnum GetMode() { return g_Mode; }

void RegisterLogicalRange(const void* pHead, const void* pTail) {
  if (g_Mode != kMode_Simulation) {
    // Outside simulation a range is dropped quietly, except while the simulation update flag is
    // set, when the wrong mode is reported.
    if (!g_bSimulationUpdate) return;
    QEB_ASSERT(g_Mode == kMode_Simulation);
  }
  if (g_ItemCount == g_ItemLimit) {
    QEB_ASSERT(g_ItemCount != g_ItemLimit);
    return;  // refused: the registry is full
  }
  const auto uHead = reinterpret_cast<uintptr_t>(pHead);
  const auto uTail = reinterpret_cast<uintptr_t>(pTail);
  for (uint32_t i = 0; i < g_ItemCount; ++i) {
    const auto uItemHead = reinterpret_cast<uintptr_t>(g_ItemArray[i].m_Head);
    const auto uItemTail = reinterpret_cast<uintptr_t>(g_ItemArray[i].m_Tail);
    if (uHead == uItemHead && uTail == uItemTail) return;
    if (uTail >= uItemHead && uHead < uItemTail) {
      const uintptr_t Tail = uTail, Head = uHead;
      QEB_ASSERT((Tail < uItemHead) || (Head >= uItemTail));
    }
  }
  g_ItemArray[g_ItemCount].m_Head = pHead;
  g_ItemArray[g_ItemCount].m_Tail = pTail;
  ++g_ItemCount;
}

uint32_t GetItemCount() { return g_ItemCount; }

bool IsLogicalAddress(const void* pAddress) {
  if (g_Mode != kMode_Simulation) return false;
  const auto uAddress = reinterpret_cast<uintptr_t>(pAddress);
  for (uint32_t i = 0; i < g_ItemCount; ++i) {
    // The head is inside and the tail is not: for a range from 100 to 120, address 119 answers
    // true and 120 false.
    if (uAddress >= reinterpret_cast<uintptr_t>(g_ItemArray[i].m_Head) &&
        uAddress < reinterpret_cast<uintptr_t>(g_ItemArray[i].m_Tail))
      return true;
  }
  return false;
}

void BeginHack() {
  // The mutex is recursive, so one thread may nest these pairs; another thread waits here until
  // the outermost EndHack.
  g_HackSection.lock();
  g_bHackSectionInitialised = true;
  ++g_HackMode;
}

void EndHack() {
  const bool bInitialised = g_bHackSectionInitialised;
  QEB_ASSERT(bInitialised);
  if (!bInitialised) return;
  QEB_ASSERT(g_HackMode > 0);
  if (g_HackMode <= 0) return;  // an unbalanced end: nothing is held to leave
  --g_HackMode;
  g_HackSection.unlock();
}

int32_t GetHackMode() { return g_HackMode; }

void CheckLogicalWrite() {
  if (g_HackMode != 0) return;
  QEB_ASSERT((Property::g_Mode == ModeEnum::kMode_Logical || Property::g_Mode == ModeEnum::kMode_Simulation) &&
             "Illegal logical write detected");
}

void CheckGraphicalRead() {
  if (g_HackMode != 0) return;
  QEB_ASSERT(Property::g_Mode != ModeEnum::kMode_Logical && "Illegal logical read to graphical data detected");
}

void SetSimulationUpdate(bool bValue) { g_bSimulationUpdate = bValue; }
bool IsSimulationUpdate() { return g_bSimulationUpdate; }

}  // namespace Property
