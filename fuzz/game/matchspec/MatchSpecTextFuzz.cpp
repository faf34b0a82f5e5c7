// The text form of the MatchSpec: any script data text is read,
// repaired and written back without a crash, a hang or unbounded memory.
#include <cstdint>
#include <cstdlib>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
    MatchSpecDebug::SetFailureHook(&Quiet);
  }
  const char* pText = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("fuzz", pText, pText + size);
  if (!pTree) return 0;
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(pTree.Get());
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  if (!pErrors || pErrors->GetChildCount() != 0) std::abort();  // every field has a default
  MatchSpec::LockMatch();
  // Counts never exceed their capacities, whatever the text said.
  if (MatchSpec::GetNumTeams() > kMaxTeams || MatchSpec::GetNumCrates() > kMaxCrates) std::abort();
  for (uint32_t t = 0; t < MatchSpec::GetNumTeams(); ++t)
    if (MatchSpec::GetNumZarns(t) > kMaxTeamZarns) std::abort();
  QebPtr<QebScript::Datum> pOut;
  MatchSpec::ToDatum(pOut);
  if (!pOut) std::abort();
  return 0;
}
