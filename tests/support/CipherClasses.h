// The cipher classes a confab's links need, registered as the program
// registers them at start-up (once; later calls change nothing). A process
// without them opens no peer socket.
#pragma once

#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"

namespace test_support {

inline void RegisterCipherClasses() {
  for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class, &XCryptPubKey::c_class,
                      &XCryptPriKey::c_class})
    if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
}

}  // namespace test_support
