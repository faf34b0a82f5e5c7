/*
 * Runs the typed resource shortcuts against one registered descriptor, "Blob", covering instance
 * creation, descriptor search and name lookup, with names that are found and names that are not.
 */
#include "qeb/qebhelp/CRm.h"

#include <gtest/gtest.h>

#include "../xrm/XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using xrmtest::GrmTestScope;
using xrmtest::TestDescriptor;
using xrmtest::TestInstance;

TEST(CRmTest, TypedShortcutsCheckTheKind) {
  GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  QebPtr<TestInstance> pInstance;
  EXPECT_EQ(Rm::CreateInstance("Blob", pInstance, nullptr, false), 0);
  ASSERT_NE(pInstance, nullptr);
  EXPECT_EQ(pInstance->GetRefCount(), 1u);
  EXPECT_EQ(Rm::CreateInstance("Nothing", pInstance, nullptr, false), E_FAIL);
  EXPECT_NE(pInstance, nullptr);  // left as it was
  EXPECT_NE(Rm::FindDescriptor<TestDescriptor>("blob"), nullptr);
  // Lookup has three outcomes: 0 for the registered name, E_FAIL for "Bl+ob", 1 for the merely
  // unknown "Blobs".
  EXPECT_EQ(Rm::LookUpResource("Blob"), 0);
  EXPECT_EQ(Rm::LookUpResource("Bl+ob"), E_FAIL);
  EXPECT_EQ(Rm::LookUpResource("Blobs"), 1);
  pInstance = nullptr;
}

}  // namespace
