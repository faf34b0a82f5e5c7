// The tweak cache: a small number for every loaded tuning tree (each
// equipment's data tree, its top-level "Poser" blocks, each vehicle kind's
// tree), so that plain logical data can keep the number instead of a
// pointer and look the tree up again.
//
// Numbers are serials in registration order from 1; 0 stands for no tree.
// The same data files registered in the same order give the same numbers.
// Registration happens on the logic thread while loading; look-ups do not
// change the maps.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

namespace TweakCache {

// Only the equipment data's first load calls it.
void Initialise();
// Empties both maps (dropping their references) and leaves the cache
// uninitialised.
void Shutdown();
bool IsInitialised();

// Gives the tree the next number; a tree registered twice has two numbers,
// both mapping back to it.
HRESULT Register(const QebScript::Datum* pTree);
HRESULT Unregister(const QebScript::Datum* pTree);
// The tree's number (the first one when it has several); 0 for null and,
// after a report, for a tree never registered.
uint32_t GetHash(const QebScript::Datum* pTree);
// The number's tree, borrowed (the cache keeps it alive); null for 0 and,
// after a report, for a number never given.
const QebScript::Datum* GetDatum(uint32_t uHash);

}  // namespace TweakCache
