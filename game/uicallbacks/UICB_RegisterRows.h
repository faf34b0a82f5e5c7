// One registration of a generated callback file: the callback with its
// global id and its typed id, and the loop that hands a file's rows to the
// registry in order (each registration reports its own failure).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

template <typename Fn>
struct UICB_RegisterRow {
  Fn pfn;
  uint32_t uGlobalID;
  uint32_t uTypedID;
};

template <typename Fn, size_t N>
bool UICB_RegisterRows(cVI2_CBRegistry& reg, const UICB_RegisterRow<Fn> (&rows)[N]) {
  for (const UICB_RegisterRow<Fn>& row : rows)
    reg.RegisterCallback(row.pfn, static_cast<int32_t>(row.uGlobalID), static_cast<int32_t>(row.uTypedID));
  return true;
}
