// The leaderboard score cache ("special.dat") as the store target restores
// it from a save: any bytes are copied over the cache (no more than it
// holds), every pending record is moved into an operation slot as the
// update does once logged on, and an offline write is cached against what
// was restored. Each slot's texts stay within their record's bounds and
// its cache index names a board of the configuration.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;

constexpr char kCacheConfig[] =
    "Target = { LeaderboardInfo = { LeaderboardIds = {\n"
    "  A = { id = 1; sort = -1; displayType = \"Seconds\"; resetType = \"Weekly\"; always = 0; }\n"
    "  B = { id = 2; sort = 1; displayType = \"Numeric\"; resetType = \"Monthly\"; always = 1; }\n"
    "  C = { id = 3; sort = 0; displayType = \"Numeric\"; resetType = \"None\"; always = 0; } }\n"
    "  ColumnsIds = { Points = -1; Kills = 0; } Leaderboards = { A = { Columns = { Points; } } } } }\n";

constexpr char kCacheForms[] =
    "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
    "  QebPlatformSaveReq = AppletMsg { GamerCode = kClassId_Uint64; }\n"
    "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; }\n"
    "  LeaderboardColumn = { ColumnName = kClassId_String; Value = kClassId_Sint32; }\n"
    "  PortalWriteLeaderboard = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; Leaderboard = kClassId_String;"
    " Columns = kClassId_Vector; } }\n";

struct CacheWorld {
  DataDictImpl* pDict = nullptr;
  QebScript::Datum* pConfig = nullptr;
  CommonImpl* pCodes = nullptr;
  QebPlatformTest::PumplessSwitch* pSwitch = nullptr;
};

CacheWorld& World() {
  static CacheWorld s_World = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    CacheWorld w;
    w.pDict = new DataDictImpl;
    w.pDict->AddRef();
    QebPtr<QebScript::Datum> forms = QebScript::Datum::Parse("forms.txt", kCacheForms, kCacheForms + sizeof(kCacheForms) - 1);
    QebPtr<QebScript::Datum> config =
        QebScript::Datum::Parse("target.txt", kCacheConfig, kCacheConfig + sizeof(kCacheConfig) - 1);
    if (!forms || !config) std::abort();
    w.pDict->ImportForms("Fuzz", *forms);
    w.pConfig = config.Get();
    w.pConfig->AddRef();
    w.pCodes = new CommonImpl;
    w.pCodes->AddRef();
    w.pCodes->Initialise(w.pConfig, w.pDict);
    w.pSwitch = new QebPlatformTest::PumplessSwitch(w.pConfig, w.pDict);
    w.pSwitch->AddRef();
    return w;
  }();
  return s_World;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  CacheWorld& w = World();
  OnlineSteamLeaderboard board;
  board.Initialise(w.pConfig, w.pCodes, w.pSwitch);
  board.RestoreCache(data, static_cast<uint32_t>(size));
  uint32_t uSize = 0;
  board.GetCache(uSize);
  if (uSize != 3 * OnlineSteamLeaderboard::kRecordSize) std::abort();
  for (int i = 0; i < 4; ++i) {
    board.MoveCachedScore();
    for (uint32_t s = 0; s < OnlineSteamLeaderboard::kSlots; ++s) {
      const OnlineSteamLeaderboard::Operation& op = board.GetSlot(s);
      if (!op.bInUse) continue;
      if (op.iCacheIndex < 0 || op.iCacheIndex >= board.GetBoardCount()) std::abort();
      if (op.strBaseName.size() > 31 || op.strDisplayType.size() > 15 || op.strResetType.size() > 15) std::abort();
    }
  }
  // An offline write against the restored records.
  ImplPtr<DataPageImpl> column = w.pSwitch->CreatePage("LeaderboardColumn");
  column->Set("ColumnName", XtsString("Points"));
  int32_t iScore = 0;
  if (size >= 4) std::memcpy(&iScore, data + size - 4, 4);
  column->Set("Value", iScore);
  DataVector columns;
  columns.Add(Object(column.Get()));
  ImplPtr<DataPageImpl> write = w.pSwitch->CreatePage("PortalWriteLeaderboard");
  write->Set("Leaderboard", XtsString(size % 2 ? "A" : "B"));
  write->Set("Columns", columns);
  board.HandlePage(write.Get());
  w.pSwitch->Drain();
  return 0;
}
