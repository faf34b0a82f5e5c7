// The text form of the MatchSpec: any script data text is read and
// repaired without a crash, a hang or unbounded memory, and leaves a
// complete MatchSpec whose counts stay within their capacities.
//
// Built twice. fuzz_matchspec_text stops there, so that it runs thousands
// of inputs a second. fuzz_matchspec_text_write (MATCHSPEC_FUZZ_WRITE_BACK)
// also writes the whole MatchSpec back as text and loads that again: every
// one of its nine thousand fields becomes tree nodes, which costs
// milliseconds an input.
#include <cstdint>
#include <cstdlib>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"

namespace {

void MatchSpecTextFuzzQuiet(const char*) {}

// The set-up order of a match read from a file.
void MatchSpecTextFuzzLoad(QebScript::Datum* pTree) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(pTree);
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  if (!pErrors || pErrors->GetChildCount() != 0) std::abort();  // every field has a default
  MatchSpec::LockMatch();
  // Counts never exceed their capacities, whatever the text said.
  if (MatchSpec::GetNumTeams() > kMaxTeams || MatchSpec::GetNumCrates() > kMaxCrates) std::abort();
  for (uint32_t t = 0; t < MatchSpec::GetNumTeams(); ++t)
    if (MatchSpec::GetNumZarns(t) > kMaxTeamZarns) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
    MatchSpecDebug::SetFailureHook(&MatchSpecTextFuzzQuiet);
  }
  const char* pText = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("fuzz", pText, pText + size);
  if (!pTree) return 0;
  MatchSpecTextFuzzLoad(pTree.Get());
#ifdef MATCHSPEC_FUZZ_WRITE_BACK
  // What was read writes back, and what was written loads again. (The
  // texts need not be equal: a MatchSpec read from an old version keeps that
  // version number while its fields take the current layout.)
  QebPtr<QebScript::Datum> pOut;
  MatchSpec::ToDatum(pOut);
  if (!pOut) std::abort();
  MatchSpecTextFuzzLoad(pOut.Get());
#endif
  return 0;
}
