// The persistence part's save of a 307,200-byte main file: enciphered, with
// its score cache and version file, each written whole to the gamer's
// remote folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xnet/XNetUnit.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;
namespace fs = std::filesystem;

// Times saving a 307,200-byte main file through the persistence part. A request page carrying one
// file record is handed to PersistSteam, the pumpless switch is drained, and the outcome is read
// back from that same record. The forms below define the record and the request, and the
// configuration maps the "user" area that the record names. Files go under a temporary home
// directory, which is removed at the end.
constexpr char kPersistBenchConfig[] =
    "Target = { StorageMap = { user = \"Remote\"; } URLs = { URL_External = \"x\"; } }\n";
constexpr char kPersistBenchForms[] =
    "data_forms = {\n"
    "  StorageFileData = { GamerCode = kClassId_Uint64; Name = kClassId_String; Area = kClassId_String;"
    " Exists = kClassId_Bool; Result = kClassId_Uint32; Data = kClassId_Buffer; }\n"
    "  StorageSaveReq = { Gophid = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "  StorageSaveAck = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "}\n";

void BM_PersistSaveOf307200ByteMainDataWithCompanions(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  // The cipher classes are registered before the class manager starts.
  XCryptRegisterClasses();
  QebClassManager::Start();
  const fs::path home = fs::temp_directory_path() / ("zarns-bench-persist-" + std::to_string(::getpid()));
  // Set before PersistSteam exists, so that whatever it places under XDG_DATA_HOME falls inside
  // the directory removed below. The variable stays set for the rest of the process.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  ImplPtr<DataDictImpl> dict = new DataDictImpl;
  QebPtr<QebScript::Datum> forms =
      QebScript::Datum::Parse("forms.txt", kPersistBenchForms, kPersistBenchForms + sizeof(kPersistBenchForms) - 1);
  QebPtr<QebScript::Datum> config =
      QebScript::Datum::Parse("target.txt", kPersistBenchConfig, kPersistBenchConfig + sizeof(kPersistBenchConfig) - 1);
  if (!forms || !config) {
    state.SkipWithError("forms or configuration do not parse");
    return;
  }
  // The forms have to be in the dictionary before SearchForm and CreatePage ask for them by name.
  dict->ImportForms("Bench", *forms);
  {
    // The inner block releases the persistence part and the switch before their directory is
    // deleted.
    ImplPtr<QebPlatformTest::PumplessSwitch> pumpless = new QebPlatformTest::PumplessSwitch(config.Get(), dict.Get());
    ImplPtr<PersistSteam> persist = new PersistSteam;
    persist->Setup(config.Get(), dict.Get(), pumpless.Get(), nullptr);
    DataBuffer data;
    data.SetCount(307200);
    // The cast wraps the product to a byte: index 9 gives 279 - 256 = 23. The pattern repeats
    // every 256 bytes.
    for (uint32_t i = 0; i < data.GetCount(); ++i) data.GetMutable(i) = static_cast<uint8_t>(i * 31);
    ImplPtr<DataFormImpl> form = dict->SearchForm(FieldKey("StorageFileData"));
    for (auto _ : state) {
      // A new record in each iteration means that the Result read below cannot be left over from
      // an earlier save. Building the record and the request is timed along with the save.
      ImplPtr<DataPageImpl> record = new FileDataImpl(form.Get());
      record->MustSetUint64("GamerCode", 77);
      record->Set("Name", XtsString("MainData"));
      record->Set("Area", XtsString("user"));
      record->Set("Data", data);
      DataVector files;
      files.Add(Object(record.Get()));
      ImplPtr<DataPageImpl> request = pumpless->CreatePage("StorageSaveReq");
      request->Set("Gophid", 1u);
      request->Set("StorageFileDataList", files);
      persist->HandlePage(request.Get());
      pumpless->Drain();
      uint32_t uResult = 1;
      // The list in the request refers to this record, which is why the result can be read here
      // without looking at an acknowledgement page.
      record->Get("Result", uResult);
      if (uResult != kResult_Success) state.SkipWithError("save failed");
    }
  }
  fs::remove_all(home);
}
BENCHMARK(BM_PersistSaveOf307200ByteMainDataWithCompanions)->Unit(benchmark::kMillisecond);

}  // namespace
