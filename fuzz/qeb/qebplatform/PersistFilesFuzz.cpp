// A gamer's saved files come from disk and may be anything: the first byte
// picks the file loaded ("MainData", enciphered or plain, or another), the
// next four are "version.dat" and the rest the file itself. The load
// answers once, with a result of its own, never deletes or changes a file,
// and gives data only for a known version.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xnet/XNetUnit.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;
namespace fs = std::filesystem;

// The "user" key of StorageMap is the Area that each request names below.
constexpr char kPersistFilesConfig[] =
    "Target = { StorageMap = { user = \"Remote\"; title = \"TMS_Title\"; } URLs = { URL_External = \"x\"; } }\n";

// The harness sets and reads pages by these field names, so a name or type changed here must
// change in the entry point too.
constexpr char kPersistFilesForms[] =
    "data_forms = {\n"
    "  StorageFileData = { GamerCode = kClassId_Uint64; Name = kClassId_String; Area = kClassId_String;"
    " Exists = kClassId_Bool; Result = kClassId_Uint32; Data = kClassId_Buffer; FileCode = kClassId_Uint64;"
    " Date = kClassId_String; }\n"
    "  StorageLoadReq = { Gophid = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "  StorageLoadAck = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "}\n";

// Built once per process and never released: each raw pointer holds a reference taken with AddRef,
// so the objects outlive every input.
struct PersistFilesWorld {
  DataDictImpl* pDict = nullptr;
  QebScript::Datum* pConfig = nullptr;
  QebPlatformTest::PumplessSwitch* pSwitch = nullptr;
  PersistSteam* pPersist = nullptr;
  // Where the harness puts the input's files; the 77 in the path is the GamerCode set in each
  // request.
  fs::path Remote;
};

PersistFilesWorld& PersistFiles() {
  static PersistFilesWorld s_World = [] {
    QebScript::Datum::InitSystem();
    XCryptRegisterClasses();
    QebClassManager::Start();
    // Replaces the assert hook with one that does nothing, so a report that reaches it has no
    // effect on the run.
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    PersistFilesWorld w;
    // The process id keeps fuzzers running side by side from overwriting each other's files.
    const fs::path home = fs::temp_directory_path() / ("zarns-fuzz-persist-" + std::to_string(::getpid()));
    // Set before the persist object is made, so that a lookup of the data home during its setup
    // already finds the temporary directory.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    w.Remote = home / "zarns/users/77/remote";
    w.pDict = new DataDictImpl;
    w.pDict->AddRef();
    QebPtr<QebScript::Datum> forms =
        QebScript::Datum::Parse("forms.txt", kPersistFilesForms, kPersistFilesForms + sizeof(kPersistFilesForms) - 1);
    QebPtr<QebScript::Datum> config = QebScript::Datum::Parse("target.txt", kPersistFilesConfig,
                                                              kPersistFilesConfig + sizeof(kPersistFilesConfig) - 1);
    if (!forms || !config) std::abort();
    w.pDict->ImportForms("Fuzz", *forms);
    w.pConfig = config.Get();
    // The local QebPtr drops its reference when the lambda returns; this one keeps the
    // configuration alive.
    w.pConfig->AddRef();
    w.pSwitch = new QebPlatformTest::PumplessSwitch(w.pConfig, w.pDict);
    w.pSwitch->AddRef();
    w.pPersist = new PersistSteam;
    w.pPersist->AddRef();
    w.pPersist->Setup(w.pConfig, w.pDict, w.pSwitch, nullptr);
    // Empties the switch after setup, so that the count checked for each input covers the load
    // alone.
    w.pSwitch->Drain();
    return w;
  }();
  return s_World;
}

// A file that can't be opened reads as an empty vector.
std::vector<uint8_t> PersistFilesRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are written out before
// anything reads the file.
void PersistFilesWrite(const fs::path& path, const uint8_t* pData, size_t uSize) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Five bytes are the choice and the version; with exactly five the data file is empty.
  if (size < 5 || size > (1u << 20)) return 0;
  PersistFilesWorld& w = PersistFiles();
  // An even first byte picks "MainData", an odd one "Options": 4 gives the former, 7 the latter.
  const char* pszName = data[0] % 2 == 0 ? "MainData" : "Options";
  fs::create_directories(w.Remote);
  const fs::path file = w.Remote / (std::string(pszName) + ".dat");
  PersistFilesWrite(w.Remote / "version.dat", data + 1, 4);
  PersistFilesWrite(file, data + 5, size - 5);
  const std::vector<uint8_t> before = PersistFilesRead(file);

  ImplPtr<DataFormImpl> form = w.pDict->SearchForm(FieldKey("StorageFileData"));
  // This page stays referenced here because the load's Result is read from it, not from the answer
  // page.
  ImplPtr<DataPageImpl> record = new FileDataImpl(form.Get());
  record->MustSetUint64("GamerCode", 77);
  record->Set("Name", XtsString(pszName));
  record->Set("Area", XtsString("user"));
  DataVector files;
  files.Add(Object(record.Get()));
  ImplPtr<DataPageImpl> request = w.pSwitch->CreatePage("StorageLoadReq");
  request->Set("Gophid", 1u);
  request->Set("StorageFileDataList", files);
  w.pPersist->HandlePage(request.Get());
  if (w.pSwitch->Drain() != 1u) std::abort();  // one answer

  uint32_t uResult = 0;
  record->Get("Result", uResult);
  // Little-endian, so bytes 2, 1, 0, 0 make 258. The casts keep the shift by 24 unsigned.
  const uint32_t uVersion = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                            uint32_t(data[4]) << 24;
  // Checked one way only: a known version may still fail, since the file's bytes are arbitrary.
  if (uResult == kResult_Success && uVersion != PersistSteam::kVersionPlain &&
      uVersion != PersistSteam::kVersionEnciphered)
    std::abort();  // an unknown version gave data
  // Nothing on disk changed.
  if (PersistFilesRead(file) != before) std::abort();
  return 0;
}
