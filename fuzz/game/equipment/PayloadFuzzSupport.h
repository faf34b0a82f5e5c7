// The payload manager the payload fuzz targets share: built once, with
// every pool, and kept for the life of the process.
#pragma once

#include "game/equipment/PayloadMan.h"

inline PayloadMan& PayloadFuzzManager() {
  static PayloadMan* s_pMan = [] {
    PayloadMan* p = new PayloadMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  return *s_pMan;
}
