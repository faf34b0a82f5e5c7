// The CPU character file ("scripts:/Scripts/AI/CpuCharacter.txt"): one
// block of keys per CPU character level, taken by position; a key missing
// from a level's block is taken from the third block, and from nowhere
// else. The shot planner and the movement planner read their own keys
// from it through these.
#pragma once

#include <cstdint>

namespace QebScript {
class Datum;
}

namespace AICpuCharacterFile {

constexpr uint32_t kNumLevels = 5;
// The level's block, or null past the file's end.
const QebScript::Datum* GetBlock(const QebScript::Datum* pRoot, uint32_t uLevel);
// The fallback block, or null when the file has fewer than three blocks.
const QebScript::Datum* GetFallback(const QebScript::Datum* pRoot);
// The key's value from the block, else from the fallback; 0 when neither
// holds a finite number.
float ReadKey(const QebScript::Datum* pBlock, const QebScript::Datum* pFallback, const char* pszKey);
// Checks a loaded file for the reader named (a missing file, or fewer
// blocks than levels, is reported in its name) and answers false without
// one. Levels past the file's end read the fallback alone.
bool CheckFile(const QebScript::Datum* pRoot, const char* pszReader);
// The CPU character level the AI plays now (level 2 without an AI manager
// or with a level out of range).
uint32_t GetCurrentLevel();

}  // namespace AICpuCharacterFile
