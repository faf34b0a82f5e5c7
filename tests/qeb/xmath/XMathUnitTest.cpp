/*
 * Checks that the XMath unit is in the auto-init list under its name, is the global object itself,
 * and holds one module whose init and shutdown functions both succeed when called directly.
 */
#include "qeb/xmath/XMathUnit.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/XAutoInit.h"

namespace {

TEST(XMathUnit, RegisteredWithItsInvSqrtModule) {
  XAutoInitUnit* pUnit = XAutoInit::GetUnitList().FindUnit("XMath");
  ASSERT_EQ(pUnit, &g_XMathUnit);
  EXPECT_TRUE(*pUnit->m_pUnitId == UNITID_XMath);
  EXPECT_EQ(sys::GuidToString(UNITID_XMath), "{30EFC2E6-7073-4983-B495-A60B65EE4824}");
  EXPECT_EQ(pUnit->m_nPriority, 0);
  EXPECT_EQ(pUnit->m_uChannelSet, 1);
  // Stops here on null, since the module is dereferenced below.
  ASSERT_NE(pUnit->m_pFirstModule, nullptr);
  const XAutoInitModule* pModule = pUnit->m_pFirstModule;
  EXPECT_STREQ(pModule->m_pszName, "InvSqrt");
  EXPECT_EQ(pModule->m_nPriority, 32);
  EXPECT_EQ(pModule->m_pNext, nullptr) << "the unit's one module";
  EXPECT_EQ(pModule->m_pfnInit(), S_OK);
  EXPECT_EQ(pModule->m_pfnShutdown(), S_OK);
}

}  // namespace
