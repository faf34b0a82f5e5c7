// The logical-state guard.
//
// A global mode says whether the program is inside the deterministic logic
// tick, the graphical pass, an AI simulation, or none of them. While the AI
// simulates, objects record the address ranges of their logical members so
// that diagnostics can tell logical memory from the rest.
#pragma once

#include <cstdint>

namespace Property {

enum ModeEnum : int32_t {
  kMode_Outside = 0,     // between ticks and passes
  kMode_Logical = 1,     // inside TaskMan's logic tick
  kMode_Graphical = 2,   // inside TaskMan's graphical pass
  kMode_Simulation = 3,  // while the AI runs a simulation
};

struct Item {
  const void* m_Head;
  const void* m_Tail;
};

inline constexpr uint32_t g_ItemLimit = 896;

extern ModeEnum g_Mode;

// Sets the mode and empties the range registry. Going from one mode other
// than outside straight to another is reported, and done all the same.
void SetMode(ModeEnum Mode);
ModeEnum GetMode();

// Records [head, tail) as logical memory (simulation mode only). A range equal
// to a recorded one is kept once; an overlapping range is reported and kept;
// a full registry refuses the range.
void RegisterLogicalRange(const void* pHead, const void* pTail);
uint32_t GetItemCount();

// In simulation mode: whether the address lies in a recorded range.
bool IsLogicalAddress(const void* pAddress);

// Suspend the read and write checks while the count is above zero.
void BeginHack();
void EndHack();
int32_t GetHackMode();

void CheckLogicalWrite();
void CheckGraphicalRead();

// True while the AI simulation manager runs simulations in its main update.
void SetSimulationUpdate(bool bValue);
bool IsSimulationUpdate();

}  // namespace Property
