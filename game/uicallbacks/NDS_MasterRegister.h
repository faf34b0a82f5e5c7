// The data-callback registrar the UI application hands to the 2-D system:
// it registers a primer for every field of the data-binding database, in a
// fixed order: the placeholder (field index 1), then file by file, each
// file's registrar in its own order; the small files' rows are registered
// here directly. A field the game does not serve yet has a primer that
// answers 0, so that its items keep their loaded values.
#pragma once

#include <cstddef>
#include <cstdint>

class cVI2_CBRegistry;
class cNDS_Query;
class cNDS_System;
class cVI2_2DP;

// One primer of a file and the index of the field (type 12002) it serves.
struct NDS_PrimerRow {
  int (*pfn)(cNDS_Query*);
  uint16_t uIndex;
};
// Registers the rows in their order; the registrations' results are not
// checked (a refused one is reported by the registry).
void NDS_RegisterPrimers(cVI2_CBRegistry& reg, const NDS_PrimerRow* pRows, size_t uCount);
template <size_t N>
void NDS_RegisterPrimers(cVI2_CBRegistry& reg, const NDS_PrimerRow (&rows)[N]) {
  NDS_RegisterPrimers(reg, rows, N);
}

// The query comes from the user's own action on the item (false for null).
bool NDS_IsUserAction(const cNDS_Query* pQuery);

// After a write: when the query's item has a valid modified lock group,
// its scene notes that group (the scene's items of that group then know
// their data changed).
void NDS_NoteModifiedLockGroup(const cNDS_Query* pQuery);
// The query's item's scene drops its modified lock group (the input held
// back for it is never replayed).
void NDS_ClearModifiedLockGroup(const cNDS_Query* pQuery);
// The query's item's scene settles its modified lock group: the input held
// back for it is replayed and the group dropped.
void NDS_ReleaseModifiedLockGroup(const cNDS_Query* pQuery);
// Whether the query's item is the lock target its scene holds input back
// for: the item that settles the changes when the person leaves them.
bool NDS_IsHoldingInputForItem(const cNDS_Query* pQuery);

// The step a pressed arrow button asks of a stepped field: its name,
// lower-cased, with "down" gives -1, else with "up" +1, else 0 (also
// without an item).
int32_t NDS_ButtonStep(const cVI2_2DP* pItem);

// Always true; the registrations' own results are not checked.
bool NDS_MasterRegister(cVI2_CBRegistry& reg);
// The database's fields against its registry's primers: each field without
// a primer ("NDS field [%s][%u] has no primer") and each primer without a
// field ("NDS primer [%u] has no field") is reported as a warning. The
// number of both; 0 when they agree.
uint32_t NDS_CheckRegistration(const cNDS_System& db);
// The placeholder primer: answers 1 and sets nothing, so that its item
// shows the query's reset values ("-", 0); 0 for a null query.
int NDSPRIMER_Placeholder(cNDS_Query* pQuery);
