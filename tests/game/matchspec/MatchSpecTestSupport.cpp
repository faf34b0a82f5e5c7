#include "MatchSpecTestSupport.h"

#include <cstdlib>

#include "game/matchspec/AddrMap.h"

namespace matchspec_test {

std::vector<uint8_t> AllMarks() { return MatchSpecDebug::GetMarkMap().GetMarks(); }

std::string DataFolder() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource ? pszSource : ".") + "/data";
}

namespace {
// The data system must be running before any node is made.
class DataSystemEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { QebScript::Datum::InitSystem(); }
};
::testing::Environment* const g_pDataSystem = ::testing::AddGlobalTestEnvironment(new DataSystemEnvironment);
}  // namespace

}  // namespace matchspec_test
