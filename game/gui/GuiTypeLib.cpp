/*
 * Two fixed-size tables, one for item factories and one for event handlers, share a template that
 * appends at the end and searches backwards. The free functions are thin wrappers that add the
 * reports for a repeated id or a full table.
 */
#include "game/gui/GuiTypeLib.h"

#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

// The table shape both libraries share.
template <class Fn, int32_t Limit>
struct GuiTypeLibTable {
  struct Entry {
    Hash Id;
    Fn pfn;
  };
  Entry aEntries[Limit] = {};
  int32_t g_Count = 0;

  Fn Find(Hash Id) const {
    for (int32_t i = g_Count - 1; i >= 0; --i)
      if (aEntries[i].Id == Id) return aEntries[i].pfn;
    return nullptr;
  }
  // False when full.
  bool Append(Hash Id, Fn pfn) {
    if (g_Count == Limit) return false;
    aEntries[g_Count++] = {Id, pfn};
    return true;
  }
  int32_t Remove(Hash Id) {
    // Takes out only the latest registration of a repeated id, so an earlier one becomes the one
    // found.
    for (int32_t i = g_Count - 1; i >= 0; --i) {
      if (aEntries[i].Id == Id) {
        // Fills the gap without shifting: removing index 1 of 4 entries puts entry 3 there and
        // leaves 3. Entry order may therefore change.
        aEntries[i] = aEntries[--g_Count];
        return i;
      }
    }
    return -1;
  }
};

GuiTypeLibTable<ItemFactory, kTypeRef_Limit> g_TypeLib;
GuiTypeLibTable<EventHandler, kMaxHookRefs> g_HookLib;

}  // namespace

void TypeLibAdd(Hash Id, ItemFactory Factory) {
  QEB_ASSERT(TypeLibImplFind(Id) == 0);
  const int32_t& g_Count = g_TypeLib.g_Count;
  QEB_ASSERT(g_Count != kTypeRef_Limit);
  g_TypeLib.Append(Id, Factory);
}
ItemFactory TypeLibImplFind(Hash Id) { return g_TypeLib.Find(Id); }
int32_t TypeLibRemove(Hash Id) { return g_TypeLib.Remove(Id); }
// Only the count is cleared; old entries become unreachable and are overwritten by later
// additions.
void TypeLibReset() { g_TypeLib.g_Count = 0; }
int32_t TypeLibCount() { return g_TypeLib.g_Count; }

void HookLibAdd(Hash Id, EventHandler Handler) {
  QEB_ASSERT(HookLibImplFind(Id) == 0);
  const int32_t& g_Count = g_HookLib.g_Count;
  QEB_ASSERT(g_Count != kMaxHookRefs);
  g_HookLib.Append(Id, Handler);
}
EventHandler HookLibImplFind(Hash Id) { return g_HookLib.Find(Id); }
int32_t HookLibRemove(Hash Id) { return g_HookLib.Remove(Id); }
void HookLibReset() { g_HookLib.g_Count = 0; }
int32_t HookLibCount() { return g_HookLib.g_Count; }

}  // namespace Gui
