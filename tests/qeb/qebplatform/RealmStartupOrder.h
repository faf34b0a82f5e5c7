// The start-up order of the trace realms of every unit the program is to
// have, whether built yet or not: a unit registers at its rank, so the
// realms a program's registry holds are a subsequence of this list, in its
// order, in the lowest slots.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/StandardWrappers.h"

namespace realmtest {

// Gives tests a fixed list of names to hold a realm registry against. RegisteredRealms copies a
// registry's names out in slot order, and RealmRank turns a name into its index here, so ranks
// that rise strictly from slot to slot show that the registry kept the order. For example,
// NetGame, Network, NetSync give 0, 2, 5. The position of an entry is its rank, so inserting or
// moving a name shifts the rank of those after it. Neither function changes the list or the
// registry.
inline constexpr const char* kRealmStartupOrder[] = {"NetGame",
                                                     "SaveGameMan",
                                                     "Network",
                                                     "CameraMan",
                                                     "NetTime",
                                                     "NetSync",
                                                     "ProgressTracking",
                                                     "QebPlatform::FileList",
                                                     "QebPlatform::FileEnum",
                                                     "QebPlatform::FileLoad",
                                                     "QebPlatform::FileSave",
                                                     "QebPlatform::Gamer",
                                                     "QebPlatform::Portal",
                                                     "QebPlatform::DataForm",
                                                     "QebPlatform::DataDesc",
                                                     "QebPlatform::Method",
                                                     "QebPlatform::Osk",
                                                     "QebPlatform::Bridge",
                                                     "QebPlatform::Login",
                                                     "QebPlatform::Gopher",
                                                     "QebPlatform::Matron",
                                                     "QebPlatform::Confab",
                                                     "QebPlatform::RivalImpl",
                                                     "QebPlatform::Storage",
                                                     "QebPlatform::Match",
                                                     "QebPlatform::Finder",
                                                     "QebPlatform::Buddy",
                                                     "QebPlatform::Block",
                                                     "QebPlatform::DataDict",
                                                     "QebPlatform::SwitchMsWin",
                                                     "QebPlatform::Switch",
                                                     "QebPlatform::FileData",
                                                     "QebPlatform::Target",
                                                     "QebPlatform::Stream",
                                                     "QebPlatform::OnlineSteam",
                                                     "QebPlatform::SystemSteam",
                                                     "QebPlatform::PersistSteam",
                                                     "QebPlatform::Common",
                                                     "QebPlatform::Online",
                                                     "QebPlatform::OnlineSteamLeaderboards",
                                                     "QebPlatform::SocketTarg",
                                                     "QebPlatform::SocketSteam",
                                                     "QebPlatform::ConfabTarg",
                                                     "QebPlatform::LooperTarg",
                                                     "QebPlatform::System",
                                                     "QebPlatform::Persist",
                                                     "QebPlatform::RemoteTarg"};
// The array takes its size from the initializer, so this count has to change together with the
// list. It also catches a lost comma, which would join two neighbouring literals into one name and
// leave 46 entries. A swap or a misspelling keeps the count and passes.
static_assert(std::size(kRealmStartupOrder) == 47);

// The rank of a name in the start-up order, or -1.
inline int32_t RealmRank(const char* pszName) {
  // The cast keeps the index in the signed type that is returned, which also has to hold -1. The
  // first match wins, so a name entered twice would get the lower rank.
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kRealmStartupOrder)); ++i)
    if (QebStricmp(kRealmStartupOrder[i], pszName) == 0) return i;
  // -1 lies below the valid ranks 0 to 46, so an unlisted name can't be mistaken for the first
  // entry, whose rank is 0.
  return -1;
}

// The registry's used slots, in slot order; empty texts mark a gap.
inline std::vector<std::string> RegisteredRealms(const QebPlatform::RealmRegistry& registry) {
  std::vector<std::string> names;
  // Slots are read from 0 up to the used count, and each adds exactly one element, so an index in
  // the result is also the slot number. A used count of 0 gives an empty vector.
  for (int32_t i = 0; i < static_cast<int32_t>(registry.GetUsedCount()); ++i) {
    const char* pszName = registry.GetName(i);
    // A std::string must not be built from a null pointer, so a null name becomes an empty text.
    // Pushing it instead of skipping it keeps later names at their slots: "NetGame", null,
    // "Network" gives "Network" at index 2. RealmRank finds no entry for the empty text and
    // returns -1.
    names.push_back(pszName != nullptr ? pszName : "");
  }
  return names;
}

}  // namespace realmtest
