// The scheme manager: the list of every scheme the game knows (built-in
// schemes from the scheme files named by the scheme list, then the players'
// own schemes from their save data) and the current scheme that the front
// end edits and the match set-up reads.
//
// Module-level state, one per process; main thread only.
#pragma once

#include <cstdint>

#include "game/matchspec/Scheme.h"

namespace SchemeMan {

inline constexpr uint32_t kMaxUserSchemes = 20;
inline constexpr uint32_t kMaxNameLength = 16;
inline constexpr const char* kSchemeFolder = "scripts:/Scripts/Schemes/";

// Loads the value maps (when not loaded yet), then the built-in schemes,
// then makes the current scheme a working copy of the default scheme.
void Initialise();
// Unloads the value maps, empties the default scheme and the list; the
// current scheme is kept.
void Shutdown();

uint32_t GetNumSchemes();
Scheme GetScheme(uint32_t uIndex);
Scheme CopyScheme(uint32_t uIndex);
Scheme CopySchemeByNameHash(uint32_t uHash);
Scheme CopySchemeByEntryName(const char* pszName);
Scheme CopySchemeByDisplayName(const char* pszText);
Scheme GetDefaultCopy();
// Copies of the built-in schemes named "Intermediate" and "Pro"; the empty
// scheme when there is none.
Scheme GetIntermediateScheme();
Scheme GetProScheme();
int32_t FindScheme(const char* Name);
bool IsSchemeEditable(uint32_t uIndex);
bool IsBuiltIn(uint32_t uIndex);
// A scheme of the list that a player made (not one of the built-in ones).
bool IsPlayerScheme(uint32_t uIndex);
XString GetSchemeDisplayName(uint32_t uIndex);
bool IsBuiltInSchemeName(const char* pszName);
bool IsSchemeNameUsed(const char* pszName);
bool IsValidSchemeName(const char* pszName);
uint32_t GetMaxNameLength();

Scheme& GetCurrentScheme();
void SelectScheme(uint32_t uIndex);
void SelectSchemeByName(const char* pszName);

uint32_t CountUserSchemes(uint32_t uPeep);
bool CanAddUserScheme(uint32_t uPeep);
void AddUserScheme(uint32_t uPeep, QebScript::Datum* pTree);
// Stores an edited working copy into the list; a copy of a built-in scheme
// becomes a new player's scheme and takes its new id.
void SaveUserScheme(uint32_t uPeep, Scheme& UserScheme);
void DeleteUserScheme(uint32_t uPeep, const Scheme& UserScheme);
void RemoveGamerSchemes(uint32_t uPeep);
void RemoveUserSchemes();
void WriteUserSchemes(uint32_t uPeep);
bool IsSaveIdle();
void RenameScheme(uint32_t uIndex, const char* pszName);
void SetSchemeDisplayName(uint32_t uIndex, const char* pszText);
void ClearDisplayNames();

// The hash of "UserScheme" that every player's scheme carries.
uint32_t GetUserSchemeHash();

}  // namespace SchemeMan
