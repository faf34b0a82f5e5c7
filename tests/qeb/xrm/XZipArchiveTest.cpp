/*
 * Builds zip archives in memory, some deliberately malformed, opens them through the archive
 * manager and checks what lookups, entry streams and the enumerator answer. Many tests pass the
 * bytes to OpenBytes and then use ReadEntry for whole contents, or open a stream themselves to
 * watch single calls. Trouble surfaces in three stages: a bad end record or directory refuses the
 * whole archive, an undeliverable entry is refused by OpenStream, and damaged deflate data fails
 * during Read. The tests share the manager's list of live archives and the class's instance count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/qeb/stream/StreamTestSupport.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

using ziptest::ZipBuilder;
using ziptest::ZipEntrySpec;

namespace {

// Opens the bytes as an archive through the manager's stream overload; the
// test's own reference to the memory stream is dropped at once, so the
// archive must hold its own.
HRESULT OpenBytes(const std::string& bytes, QebPtr<IXStorage>& pArchive) {
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  // Cleared first, so a handle that still holds an earlier archive lets go of it and is empty if
  // the open fails.
  pArchive = nullptr;
  return XZipManager::GetInstance()->OpenArchive(pMemory.Get(), pArchive.GetAddressOf());
}

// Both casts are unchecked downcasts, so only a storage that really is a zip archive may be
// passed. A null pointer stays null.
XZipArchive* AsZip(IXStorage* p) { return static_cast<XZipArchive*>(static_cast<IXZipArchive*>(p)); }

// Reads the stream to its end in pieces of the size; the last result goes
// to *phrLast.
std::string ReadInPieces(IXStream* pStream, uint32_t uPiece, HRESULT* phrLast = nullptr) {
  std::string out;
  std::vector<char> buffer(uPiece);
  for (;;) {
    // Preset to a nonzero value, so the check for zero below passes only if Read itself wrote the
    // count.
    uint32_t uRead = 0xDEAD;
    const HRESULT hr = pStream->Read(buffer.data(), uPiece, &uRead);
    // The stream marks its end with a failure code rather than S_OK and a count of zero, so any
    // other result than S_OK ends the loop. Repeated S_OK with zero bytes would never end it.
    if (hr != S_OK) {
      if (phrLast) *phrLast = hr;
      // Only the ordinary end must report zero bytes here; for other failures the caller judges
      // the code through phrLast.
      EXPECT_TRUE(hr == XSTREAM_E_READFAILED ? uRead == 0 : true);
      return out;
    }
    out.append(buffer.data(), uRead);
  }
}

// A failed open gives the marker text, but a failure in the middle of reading gives just the bytes
// so far. Callers notice that by comparing with the full expected content.
std::string ReadEntry(IXStorage* pArchive, const char* pszName, uint32_t uPiece = 4096) {
  QebPtr<IXStream> pStream;
  if (FAILED(pArchive->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf())) || !pStream)
    return "<no entry>";
  return ReadInPieces(pStream, uPiece);
}

bool ManagerHolds(IXStorage* pArchive) {
  const auto& list = XZipManager::GetInstance()->GetArchiveList();
  // Compares addresses only, so the archive asked about must still be alive for AsZip to convert
  // it.
  return std::find(list.begin(), list.end(), AsZip(pArchive)) != list.end();
}

}  // namespace

// -- Opening ------------------------------------------------------------------

TEST(XZipArchiveTest, TheEndRecordIsFoundBehindAnyCommentUpToItsLongest) {
  // The comment length is a 16-bit field, which makes 65535 the longest. In the last case the
  // signature stands 6 bytes before the end, while an end record needs at least 22, so the search
  // has to go on to the real one.
  const std::string kComments[] = {"", "built by the bundler", std::string(65535, 'c'),
                                   // A comment holding the record's signature, too
                                   // close to the end to be a whole record.
                                   std::string("PK\x05\x06", 4) + "xx"};
  for (const std::string& strComment : kComments) {
    // One entry is deflated and the other stored, since the third argument of Add is the
    // compression method and 0 means stored.
    const std::string bytes =
        ZipBuilder().Add("a.txt", "alpha").Add("b.txt", "beta", 0).Comment(strComment).Build();
    QebPtr<IXStorage> pArchive;
    ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK) << strComment.size();
    EXPECT_EQ(AsZip(pArchive)->GetEntryCount(), 2u);
    EXPECT_EQ(ReadEntry(pArchive, "b.txt"), "beta");
  }
}

TEST(XZipArchiveTest, BytesWithoutAnEndRecordAreRefusedAndTheArchiveReleased) {
  std::string beyondReach = ZipBuilder().Add("a.txt", "alpha").Build();
  // An end record is 22 bytes and its comment at most 65535, so the search need reach back no more
  // than 65557 bytes. With 65536 bytes appended the record starts 65558 from the end, one byte too
  // far.
  beyondReach += std::string(65536, 'x');  // the record now lies outside the searched tail
  const std::string kBad[] = {"", "PK", std::string(4096, 'z'), beyondReach};
  // Taken as a baseline because the count covers the whole class. Equality after the loop shows
  // that none of the refused opens left an archive object behind.
  const uint32_t uLiveBefore = XZipArchive::c_class.GetInstanceCount();
  for (const std::string& bytes : kBad) {
    QebPtr<IXStorage> pArchive;
    EXPECT_EQ(OpenBytes(bytes, pArchive), E_FAIL) << bytes.size();
    EXPECT_EQ(pArchive.Get(), nullptr);
  }
  EXPECT_EQ(XZipArchive::c_class.GetInstanceCount(), uLiveBefore);
}

TEST(XZipArchiveTest, TheManagerListsLiveArchivesAndTheDirectoryIsReadOnce) {
  const std::string bytes = ZipBuilder().Add("a.txt", "alpha").Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  EXPECT_TRUE(ManagerHolds(pArchive));
  EXPECT_EQ(AsZip(pArchive)->GetClass(), &XZipArchive::c_class);

  // A second read of the directory answers for the table it read.
  EXPECT_EQ(AsZip(pArchive)->Open(AsZip(pArchive)->GetStream()), S_OK);
  EXPECT_EQ(AsZip(pArchive)->GetEntryCount(), 1u);
  QebPtr<IXMemoryMappedStream> pOther;
  pOther.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  // A different stream is refused although its bytes are identical, so it is the stream object
  // that counts, not the content. The first table stays usable afterwards.
  EXPECT_EQ(AsZip(pArchive)->Open(pOther.Get()), E_FAIL);
  EXPECT_EQ(ReadEntry(pArchive, "a.txt"), "alpha");

  // The address is taken while the archive lives and afterwards serves only as a value to search
  // for. It must not be dereferenced once the handle is cleared.
  XZipArchive* pRaw = AsZip(pArchive);
  pArchive = nullptr;
  const auto& list = XZipManager::GetInstance()->GetArchiveList();
  EXPECT_EQ(std::find(list.begin(), list.end(), pRaw), list.end());

  // Set up just before the null call, so that the assertion it raises is recorded and can be
  // looked up by its expression.
  QebAssertCapture asserts;
  // An impossible address as the preset: the null check below passes only if the failing call
  // cleared the pointer itself.
  IXStorage* pOut = reinterpret_cast<IXStorage*>(1);
  // The cast selects the stream overload; a bare nullptr would fit the path overload equally well.
  EXPECT_EQ(XZipManager::GetInstance()->OpenArchive(static_cast<IXStream*>(nullptr), &pOut), E_POINTER);
  EXPECT_EQ(pOut, nullptr);
  EXPECT_TRUE(asserts.HasExpression("pStream != 0"));
}

TEST(XZipArchiveTest, AnArchiveFilledIntoAMemoryStreamOpensWhereverTheStreamStands) {
  // As a caller deciphering an archive does: an empty single-allocation
  // stream, sized, filled by writes (leaving the position at the end), then
  // handed over and released by the caller.
  const std::string text = ziptest::TextBytes(40000);
  const std::string bytes = ZipBuilder().Add("scripts/a.lef", text).Add("b.txt", "b", 0).Build();
  IXMemoryMappedStream* pMemory = QebCreateMemoryStream(true);
  ASSERT_NE(pMemory, nullptr);
  ASSERT_EQ(pMemory->SetSize(static_cast<uint32_t>(bytes.size())), S_OK);
  uint32_t uWritten = 0;
  ASSERT_EQ(pMemory->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &uWritten), S_OK);
  QebPtr<IXStorage> pArchive;
  // The writes left the position behind the last byte, so opening succeeds only if the archive
  // does its own positioning.
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(pMemory, pArchive.GetAddressOf()), S_OK);
  // The raw pointer carried the caller's only reference. The reads that follow depend on the one
  // the archive holds.
  pMemory->Release();
  EXPECT_EQ(ReadEntry(pArchive, "Scripts\\A.lef"), text);
  EXPECT_EQ(ReadEntry(pArchive, "b.txt"), "b");

  // A fixed buffer of the caller's works the same.
  std::string buffer = bytes;
  QebPtr<IXMemoryMappedStream> pStatic;
  pStatic.Attach(QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size())));
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(pStatic.Get(), pArchive.GetAddressOf()), S_OK);
  EXPECT_EQ(ReadEntry(pArchive, "b.txt"), "b");
}

TEST(XZipArchiveTest, OpeningByPathKeepsTheStreamAfterTheFileCloses) {
  streamtest::TempDir dir("zip_by_path");
  const std::string strPath =
      dir.Write("data.zip", ZipBuilder().Add("DataPC/a.txt", ziptest::TextBytes(70000)).Build());
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(strPath.c_str(), pArchive.GetAddressOf()), S_OK);
  // Reading 70000 bytes in pieces of 1000 takes many reads after OpenArchive has returned, so the
  // data must stay reachable all that time.
  EXPECT_EQ(ReadEntry(pArchive, "DataPC/a.txt", 1000), ziptest::TextBytes(70000));

  IXStorage* pMissing = reinterpret_cast<IXStorage*>(1);
  // Any failure code will do for a missing file, hence the test for a negative HRESULT instead of
  // one particular value.
  EXPECT_LT(XZipManager::GetInstance()->OpenArchive(dir.Path("absent.zip").c_str(), &pMissing), 0);
  EXPECT_EQ(pMissing, nullptr);
}

// -- Names --------------------------------------------------------------------

TEST(XZipArchiveTest, NamesIgnoreCaseTakeBackslashesAsSlashesAndTheFirstInTableOrderWins) {
  const std::string bytes = ZipBuilder()
                                .Add("art/logo.tga", "logo")
                                .Add("Scripts\\Boot.txt", "boot")  // stored with a backslash
                                .Add("dup.txt", "first")
                                .Add("DUP.TXT", "second")
                                .Add("dup.txt", "third")
                                .Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  EXPECT_EQ(ReadEntry(pArchive, "Art\\Logo.TGA"), "logo");
  EXPECT_EQ(ReadEntry(pArchive, "scripts/boot.TXT"), "boot");
  // The backslash is turned into a slash when the table is read, but the letters keep their stored
  // case. Ignoring case is therefore the work of the lookup.
  EXPECT_STREQ(AsZip(pArchive)->GetEntry(1)->Name, "Scripts/Boot.txt");
  EXPECT_EQ(ReadEntry(pArchive, "Dup.Txt"), "first");
  // Index 2 is the first of the three equal names, after the logo and the boot script; the pointer
  // comparison rules out a later duplicate.
  EXPECT_EQ(AsZip(pArchive)->FindEntry("DUP.txt"), AsZip(pArchive)->GetEntry(2));
  // A folder that exists only as part of a longer name is no entry, and a name with one character
  // more than a stored one does not match either.
  EXPECT_EQ(AsZip(pArchive)->FindEntry("art"), nullptr);
  EXPECT_EQ(AsZip(pArchive)->FindEntry("art/logo.tga2"), nullptr);
}

TEST(XZipArchiveTest, EveryNameOfALargeTableIsFoundAtItsFirstPlace) {
  // 3,000 names, then every tenth again in upper case: the lookup must
  // answer the first of each in table order, however the names collide.
  ZipBuilder builder;
  std::vector<std::string> names;
  // The running number keeps each name unique, while the remainder spreads the names over seven
  // folders, so many share long beginnings.
  for (int i = 0; i < 3000; ++i)
    names.push_back("dir" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat");
  for (const std::string& name : names) builder.Add(name, "", 0);
  // Adds 300 duplicates that differ only in case, which brings the table to 3300 entries.
  for (int i = 0; i < 3000; i += 10) {
    std::string upper = names[i];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    builder.Add(upper, "", 0);
  }
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(builder.Build(), pArchive), S_OK);
  XZipArchive* pZip = AsZip(pArchive);
  ASSERT_EQ(pZip->GetEntryCount(), 3300u);
  int iWrong = 0;
  for (uint32_t i = 0; i < 3300; ++i) {
    // Entry 3005, for example, is the upper-case copy of name (3005 - 3000) * 10 = 50, so looking
    // up its name must return entry 50.
    const XZipEntry* pExpected = pZip->GetEntry(i < 3000 ? i : (i - 3000) * 10);
    // Misses are counted instead of checked one by one, so a broken lookup gives one failure and
    // not thousands.
    if (pZip->FindEntry(pZip->GetEntry(i)->Name) != pExpected) ++iWrong;
  }
  EXPECT_EQ(iWrong, 0);
  EXPECT_EQ(pZip->FindEntry("dir0/file3000.dat"), nullptr);
}

TEST(XZipArchiveTest, OnlyReadingOpensAndUnknownNamesFail) {
  const std::string bytes = ZipBuilder().Add("a.txt", "alpha").Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  struct Case {
    const char* pszName;
    uint32_t uFlags;
    HRESULT hr;
  };
  // Access is judged apart from the name: anything but plain reading gives E_NOTIMPL even for an
  // entry that exists, while a read of an unknown name gives E_FAIL.
  const Case kCases[] = {
      {"a.txt", kOpen_Read, S_OK},
      // The search path's own bits do not change the access.
      {"a.txt", kOpen_Read | kOpen_NoFileEvent | kOpen_AliasFlag, S_OK},
      {"a.txt", kOpen_Write, E_NOTIMPL},
      {"a.txt", kOpen_Write | kOpen_PassThrough, E_NOTIMPL},
      {"a.txt", kOpen_Read | kOpen_Append, E_NOTIMPL},
      {"a.txt", 0, E_NOTIMPL},
      {"b.txt", kOpen_Read, E_FAIL},
      {"", kOpen_Read, E_FAIL},
      {"a.txt/", kOpen_Read, E_FAIL},
  };
  for (const Case& c : kCases) {
    IXStream* pStream = reinterpret_cast<IXStream*>(1);
    EXPECT_EQ(pArchive->OpenStream(c.pszName, c.uFlags, &pStream), c.hr) << c.pszName << " " << c.uFlags;
    // As the pointer starts out nonzero, this also demands that each refusal sets it to null,
    // which keeps the Release below from touching the preset address.
    EXPECT_EQ(pStream != nullptr, c.hr == S_OK);
    if (pStream) pStream->Release();
  }
  // Far longer than any name the table can hold, yet it must fail like an ordinary unknown name.
  const std::string strLong(300, 'a');
  IXStream* pStream = nullptr;
  EXPECT_EQ(pArchive->OpenStream(strLong.c_str(), kOpen_Read, &pStream), E_FAIL);
}

// -- Reading entries ------------------------------------------------------------

TEST(XZipArchiveTest, ADeflatedEntryReadsTheSameInAnyPieceSize) {
  // Noise does not compress, so inflating crosses several refills of the
  // input buffer; text compresses and crosses several output pieces.
  const std::string noise = ziptest::NoiseBytes(3 * 32768 + 1234);
  const std::string text = ziptest::TextBytes(200000);
  const std::string bytes = ZipBuilder().Add("noise.bin", noise).Add("text.txt", text).Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  for (const char* pszName : {"noise.bin", "text.txt"}) {
    const std::string& expected = std::string(pszName) == "noise.bin" ? noise : text;
    // From a single byte up to the whole entry in one call. Each size needs a newly opened stream,
    // because an entry stream cannot go back to its start.
    for (uint32_t uPiece : {1u, 7u, 4096u, static_cast<uint32_t>(expected.size())}) {
      QebPtr<IXStream> pStream;
      ASSERT_EQ(pArchive->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf()), S_OK);
      HRESULT hrLast = S_OK;
      // Compared inside EXPECT_TRUE so that a mismatch does not print up to 200000 bytes of
      // content.
      EXPECT_TRUE(ReadInPieces(pStream, uPiece, &hrLast) == expected)
          << pszName << " in pieces of " << uPiece;
      // This code means the entry was delivered to its end; damaged data ends with E_FAIL instead.
      EXPECT_EQ(hrLast, XSTREAM_E_READFAILED);
      // And again after the end: nothing more.
      char c = 0;
      uint32_t uRead = 7;
      EXPECT_EQ(pStream->Read(&c, 1, &uRead), XSTREAM_E_READFAILED);
      EXPECT_EQ(uRead, 0u);
    }
  }
}

TEST(XZipArchiveTest, AStoredEntryReadInTwoHalvesGivesBothHalves) {
  const std::string data = ziptest::NoiseBytes(10001);
  const std::string bytes = ZipBuilder().Add("stored.bin", data, 0).Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  QebPtr<IXStream> pStream;
  ASSERT_EQ(pArchive->OpenStream("stored.bin", kOpen_Read, pStream.GetAddressOf()), S_OK);
  std::string first(5000, '\0'), second(5001, '\0');
  uint32_t uRead = 0;
  EXPECT_EQ(pStream->Read(first.data(), 5000, &uRead), S_OK);
  EXPECT_EQ(uRead, 5000u);
  // Asking for more than is left gives what is left.
  std::string rest(8000, '\0');
  // The first read took 5000 of the 10001 bytes, so 5001 remain. A short read still succeeds, and
  // only the next one reports the end.
  EXPECT_EQ(pStream->Read(rest.data(), 8000, &uRead), S_OK);
  EXPECT_EQ(uRead, 5001u);
  // Cut to the count, because the buffer is 8000 bytes long and its tail is only filler.
  second = rest.substr(0, uRead);
  EXPECT_TRUE(first + second == data);
  EXPECT_EQ(pStream->Read(rest.data(), 1, &uRead), XSTREAM_E_READFAILED);
  EXPECT_EQ(uRead, 0u);
}

TEST(XZipArchiveTest, EntryStreamsOfOneArchiveReadAlternatelyComeOutIntact) {
  // Different seeds make the two noise entries differ, so bytes delivered to the wrong stream
  // would show. The second is stored and the others deflated, which mixes both ways of reading
  // over one shared archive stream.
  const std::string a = ziptest::NoiseBytes(80000, 1);
  const std::string b = ziptest::NoiseBytes(70000, 2);
  const std::string c = ziptest::TextBytes(90000);
  const std::string bytes = ZipBuilder().Add("a.bin", a).Add("b.bin", b, 0).Add("c.txt", c).Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  QebPtr<IXStream> pA, pB, pC;
  ASSERT_EQ(pArchive->OpenStream("a.bin", kOpen_Read, pA.GetAddressOf()), S_OK);
  ASSERT_EQ(pArchive->OpenStream("b.bin", kOpen_Read, pB.GetAddressOf()), S_OK);
  ASSERT_EQ(pArchive->OpenStream("c.txt", kOpen_Read, pC.GetAddressOf()), S_OK);
  std::string outA, outB, outC;
  char buffer[3000];
  // Each round asks all three streams, and the loop ends after a round in which none delivered
  // anything. The entries differ in length, so a stream that has finished is asked again while the
  // others go on.
  for (bool bMore = true; bMore;) {
    bMore = false;
    // The first pair is spelled out to fix the element type of the list; the other two take it
    // over.
    for (auto [pStream, pOut] : {std::pair{pA.Get(), &outA}, {pB.Get(), &outB}, {pC.Get(), &outC}}) {
      uint32_t uRead = 0;
      if (pStream->Read(buffer, sizeof(buffer), &uRead) == S_OK) {
        pOut->append(buffer, uRead);
        bMore = true;
      }
    }
  }
  EXPECT_TRUE(outA == a);
  EXPECT_TRUE(outB == b);
  EXPECT_TRUE(outC == c);
  // The streams keep the archive alive.
  pArchive = nullptr;
  // Only the entry streams can hold the archive now, and a seek by zero checks that this one still
  // answers.
  EXPECT_EQ(pA->Seek(0, XSTREAM_SEEK_CUR, nullptr), S_OK);
}

TEST(XZipArchiveTest, DamagedEntriesFailInsteadOfDeliveringWrongBytes) {
  const std::string text = ziptest::TextBytes(50000);
  const std::string deflated = ziptest::Deflate(text);
  std::string badBlock = deflated;
  // Deflate reads a byte from its lowest bit: bit 0 marks the last block and the next two give the
  // type, so 0xFF yields type 3 in the very first block.
  badBlock[0] = static_cast<char>(0xFF);  // block type 3 does not exist
  struct Case {
    const char* pszWhat;
    std::string strBytes;
    uint32_t uUncompressed;
  };
  // In the third case the data is intact but inflates to 50000 bytes where the directory promises
  // 60000, so the failure comes only after good bytes.
  const Case kCases[] = {
      {"an invalid block", badBlock, 50000},
      {"deflate data cut short", deflated.substr(0, deflated.size() / 2), 50000},
      {"deflate data that ends before the size", deflated, 60000},
      {"no deflate data at all", "", 50000},
  };
  for (const Case& c : kCases) {
    ZipEntrySpec e;
    e.strName = "bad.txt";
    e.strData = text;
    e.bOverrideBytes = true;
    e.strBytes = c.strBytes;
    e.bOverrideSizes = true;
    // Matches the bytes really written, so that the reader meets the intended damage and not a
    // wrong compressed size.
    e.uCompressedSize = static_cast<uint32_t>(c.strBytes.size());
    e.uUncompressedSize = c.uUncompressed;
    QebPtr<IXStorage> pArchive;
    // Opening the archive and the entry succeeds because neither step inflates anything; the
    // damage shows only in Read.
    ASSERT_EQ(OpenBytes(ZipBuilder().Add(e).Build(), pArchive), S_OK) << c.pszWhat;
    QebPtr<IXStream> pStream;
    ASSERT_EQ(pArchive->OpenStream("bad.txt", kOpen_Read, pStream.GetAddressOf()), S_OK) << c.pszWhat;
    HRESULT hrLast = S_OK;
    const std::string got = ReadInPieces(pStream, 4096, &hrLast);
    EXPECT_EQ(hrLast, E_FAIL) << c.pszWhat;
    EXPECT_LE(got.size(), text.size()) << c.pszWhat;
    // Whatever was delivered before the failure must be a true beginning of the original text. An
    // empty result passes as well.
    EXPECT_TRUE(text.compare(0, got.size(), got) == 0) << c.pszWhat;
    // It stays failed.
    char ch;
    uint32_t uRead = 9;
    // The error has to persist and must not turn into the code for an ordinary end, which a caller
    // would take for a complete entry.
    EXPECT_EQ(pStream->Read(&ch, 1, &uRead), E_FAIL) << c.pszWhat;
    EXPECT_EQ(uRead, 0u);
  }
}

// -- Seek, stat, enumeration ------------------------------------------------------

TEST(XZipArchiveTest, OnlySeeksToTheCurrentPlaceSucceed) {
  const std::string bytes = ZipBuilder().Add("a.txt", ziptest::TextBytes(1000)).Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  QebPtr<IXStream> pStream;
  ASSERT_EQ(pArchive->OpenStream("a.txt", kOpen_Read, pStream.GetAddressOf()), S_OK);
  char buffer[100];
  uint32_t uRead = 0;
  // Moves the stream to position 100, the place the seek table below is written around.
  ASSERT_EQ(pStream->Read(buffer, 100, &uRead), S_OK);
  struct Case {
    int32_t iOffset;
    uint32_t uOrigin;
    HRESULT hr;
  };
  // What counts is the form of the request as well as its target: -900 from the end of 1000 bytes
  // is also position 100, yet it is refused. A nonzero step from the current place gets the same
  // code as the unknown origin 3.
  const Case kCases[] = {
      {100, XSTREAM_SEEK_SET, S_OK},
      {0, XSTREAM_SEEK_CUR, S_OK},
      {0, XSTREAM_SEEK_SET, E_NOTIMPL},
      {101, XSTREAM_SEEK_SET, E_NOTIMPL},
      {0, XSTREAM_SEEK_END, E_NOTIMPL},
      {-900, XSTREAM_SEEK_END, E_NOTIMPL},
      {1, XSTREAM_SEEK_CUR, XSTREAM_E_BADORIGIN},
      {-1, XSTREAM_SEEK_CUR, XSTREAM_E_BADORIGIN},
      {0, 3, XSTREAM_E_BADORIGIN},
  };
  for (const Case& c : kCases) {
    uint32_t uPrevious = 0;
    EXPECT_EQ(pStream->Seek(c.iOffset, c.uOrigin, &uPrevious), c.hr) << c.iOffset << "/" << c.uOrigin;
    // The current position is reported even when the seek is refused.
    EXPECT_EQ(uPrevious, 100u);
  }
  // Reading goes on at byte 100, so none of the seeks moved the stream.
  EXPECT_EQ(ReadInPieces(pStream, 64), ziptest::TextBytes(1000).substr(100));

  XStreamStats stats;
  // Filled with wrong values so that Stat must overwrite them. An entry stream gives no name,
  // unlike the enumerator, which does.
  stats.pszName = "x";
  stats.uKind = 0;
  EXPECT_EQ(pStream->Stat(&stats), S_OK);
  EXPECT_EQ(stats.uSize, 1000u);
  EXPECT_EQ(stats.pszName, nullptr);
  EXPECT_EQ(stats.uKind, 2u);
  uint32_t uWritten = 5;
  EXPECT_EQ(pStream->Write("x", 1, &uWritten), E_NOTIMPL);
  EXPECT_EQ(uWritten, 0u);
  EXPECT_EQ(pStream->SetSize(0), E_NOTIMPL);
  EXPECT_FALSE(pStream->QueryFlag());
}

TEST(XZipArchiveTest, TheEnumeratorListsEntriesInTableOrder) {
  const std::string bytes =
      ZipBuilder().Add("one", "1").Add("two", "22", 0).Add("three", "333").Add("four", "4444").Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  QebPtr<IXStorageEnum> pEnum;
  ASSERT_EQ(pArchive->EnumElements(pEnum.GetAddressOf()), S_OK);
  XStreamStats stats[8];
  uint32_t uFetched = 0;
  ASSERT_EQ(pEnum->Next(stats, 3, &uFetched), S_OK);
  ASSERT_EQ(uFetched, 3u);
  EXPECT_STREQ(stats[0].pszName, "one");
  EXPECT_STREQ(stats[2].pszName, "three");
  EXPECT_EQ(stats[1].uSize, 2u);
  EXPECT_EQ(stats[1].uKind, 2u);
  // More asked than remain: only the rest, then nothing.
  ASSERT_EQ(pEnum->Next(stats, 8, &uFetched), S_OK);
  ASSERT_EQ(uFetched, 1u);
  EXPECT_STREQ(stats[0].pszName, "four");
  EXPECT_EQ(stats[0].uSize, 4u);
  // At the end the enumerator still returns S_OK, so a caller must stop on a count of zero and not
  // on the result.
  EXPECT_EQ(pEnum->Next(stats, 8, &uFetched), S_OK);
  EXPECT_EQ(uFetched, 0u);

  // Skip: onto the last entry, then past it back to before the first.
  EXPECT_EQ(pEnum->Reset(), S_OK);
  EXPECT_EQ(pEnum->Skip(3), S_OK);
  ASSERT_EQ(pEnum->Next(stats, 1, &uFetched), S_OK);
  EXPECT_STREQ(stats[0].pszName, "four");
  // After the fourth entry the place is already the end; one step more wraps to the start, so the
  // next entry is the first and not a failure.
  EXPECT_EQ(pEnum->Skip(1), S_OK);
  ASSERT_EQ(pEnum->Next(stats, 1, &uFetched), S_OK);
  EXPECT_STREQ(stats[0].pszName, "one");
  // From the second entry even the largest count leads back to the start, again with S_OK.
  EXPECT_EQ(pEnum->Skip(0xFFFFFFFFu), S_OK);
  ASSERT_EQ(pEnum->Next(stats, 1, &uFetched), S_OK);
  EXPECT_STREQ(stats[0].pszName, "one");

  // The archive's own walk.
  XZipArchive* pZip = AsZip(pArchive);
  std::vector<std::string> names;
  // The walk follows table order and ends when GetNextEntry returns null.
  for (const XZipEntry* p = pZip->GetFirstEntry(); p; p = pZip->GetNextEntry(p)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three", "four"}));
  // The enumerator keeps the archive alive.
  pArchive = nullptr;
  EXPECT_EQ(pEnum->Reset(), S_OK);
  EXPECT_EQ(pEnum->Next(stats, 1, &uFetched), S_OK);
  EXPECT_STREQ(stats[0].pszName, "one");
}

TEST(XZipArchiveTest, StorageOperationsAnArchiveCannotOfferSaySo) {
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(ZipBuilder().Add("a.txt", "alpha").Build(), pArchive), S_OK);
  IXStream* pStream = reinterpret_cast<IXStream*>(1);
  EXPECT_EQ(pArchive->OpenStreamDirect("a.txt", kOpen_Read, &pStream), E_NOTIMPL);
  EXPECT_EQ(pStream, nullptr);
  IXStorage* pSub = reinterpret_cast<IXStorage*>(1);
  EXPECT_EQ(pArchive->OpenStorage("a", 0, &pSub), E_NOTIMPL);
  EXPECT_EQ(pSub, nullptr);
  // No file information: zeroed and refused, so a search cannot take the
  // record for a found file.
  XFileInfo info;
  info.uSize = 77;
  info.uLastWriteLow = 5;
  pStream = reinterpret_cast<IXStream*>(1);
  EXPECT_EQ(pArchive->GetFileInfo("a.txt", &info, &pStream), E_NOTIMPL);
  EXPECT_EQ(info.uSize, 0u);
  EXPECT_EQ(info.uLastWriteLow, 0u);
  // The stream pointer is cleared too, although the call was about file information.
  EXPECT_EQ(pStream, nullptr);
  EXPECT_EQ(pArchive->AddAlias("x", "y", nullptr), E_NOTIMPL);
}

// -- Mended faults -------------------------------------------------------------

TEST(XZipArchiveTest, ANameTooLongForTheTableIsReportedAndLeftOut) {
  const std::string str114(114, 'n');
  // 111 + 4 = 115 characters. By the asserted condition 115 + 1 must be below the size of the name
  // field and 114 + 1 is, so the field has 116 bytes and 114 is the longest name accepted.
  const std::string str115 = std::string(111, 'm') + ".txt";
  QebAssertCapture asserts;
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(
      OpenBytes(ZipBuilder().Add(str115, "long").Add(str114, "fits").Add("after", "ok").Build(), pArchive),
      S_OK);
  EXPECT_TRUE(asserts.HasExpression("header.filename_length + 1 < (int)sizeof(m_pFiles->Name)"));
  EXPECT_EQ(asserts.Count(), 1u);
  XZipArchive* pZip = AsZip(pArchive);
  EXPECT_EQ(pZip->GetEntryCount(), 2u);
  EXPECT_EQ(pZip->GetSkippedCount(), 1u);
  EXPECT_EQ(ReadEntry(pArchive, str114.c_str()), "fits");
  EXPECT_EQ(ReadEntry(pArchive, "after"), "ok");
  EXPECT_EQ(pZip->FindEntry(str115.c_str()), nullptr);
  // The name cut to 114 characters is not found either: the entry was left out, not stored
  // shortened.
  EXPECT_EQ(pZip->FindEntry(str115.substr(0, 114).c_str()), nullptr);
}

TEST(XZipArchiveTest, ADamagedDirectoryOrEndRecordIsRefusedBeforeAnythingIsAllocated) {
  ZipBuilder builder;
  builder.Add("a.txt", "alpha").Add("b.txt", "beta").Add("c.txt", "gamma");
  const std::string good = builder.Build();
  // The offsets are asked for after Build has laid out the archive, and they let the cases below
  // change single fields.
  const size_t uEnd = builder.EndOffset();
  const size_t uDirectory = builder.DirectoryOffset();
  const uint32_t uDirectorySize = builder.DirectorySize();
  struct Case {
    const char* pszWhat;
    std::string strBytes;
  };
  std::vector<Case> cases;
  // Each case starts from a new copy of the good archive, so it carries exactly one kind of
  // damage.
  auto Damaged = [&](const char* pszWhat, auto fnChange) {
    std::string s = good;
    fnChange(s);
    cases.push_back({pszWhat, s});
  };
  // A directory header has 46 fixed bytes and these names have 5, so the second header starts 51
  // bytes in. The change spoils the first byte of its signature.
  Damaged("a second header's signature", [&](std::string& s) { s[uDirectory + 46 + 5] = 'X'; });
  Damaged("a directory size too small for the count",
          [&](std::string& s) { ZipBuilder::Put32(s, uEnd + 12, uDirectorySize - 10); });
  // Two headers of 51 bytes lead to the third, whose name length is at offset 28. A length of 200
  // would end at 102 + 46 + 200 = 348 in a directory of 153 bytes.
  Damaged("a name running past the directory",
          [&](std::string& s) { ZipBuilder::Put16(s, uDirectory + 2 * 51 + 28, 200); });
  Damaged("a directory offset past the file",
          [&](std::string& s) { ZipBuilder::Put32(s, uEnd + 16, 0x7FFFFF00); });
  // So large that adding the directory's offset wraps around in 32 bits; a plain sum compared with
  // the file size would look acceptable.
  Damaged("a directory size past the file",
          [&](std::string& s) { ZipBuilder::Put32(s, uEnd + 12, 0xFFFFFFF0); });
  // 65535 headers of at least 46 bytes need about 3 million bytes, and the directory has 153.
  Damaged("an entry count the directory cannot hold",
          [&](std::string& s) { ZipBuilder::Put16(s, uEnd + 10, 0xFFFF); });
  Damaged("a second disk", [&](std::string& s) { ZipBuilder::Put16(s, uEnd + 4, 1); });
  // Removes 30 bytes inside the second header and leaves the end record whole, so the recorded
  // directory size no longer fits the bytes.
  Damaged("a truncated directory", [&](std::string& s) { s.erase(uDirectory + 60, 30); });
  for (const Case& c : cases) {
    QebPtr<IXStorage> pArchive;
    EXPECT_EQ(OpenBytes(c.strBytes, pArchive), E_FAIL) << c.pszWhat;
  }
  QebPtr<IXStorage> pArchive;
  // The unchanged bytes open, which shows that the refusals above come from the changes alone.
  EXPECT_EQ(OpenBytes(good, pArchive), S_OK);
}

TEST(XZipArchiveTest, DataStartsAfterTheLocalHeadersOwnNameAndExtraField) {
  ZipEntrySpec e;
  e.strName = "extra.txt";
  e.strData = ziptest::TextBytes(3000);
  e.strLocalExtra = std::string("\x55\x54\x09\x00", 4) + std::string(9, '\x01');  // a time stamp block
  // Keeps the 13-byte local extra field of the first entry. With the directory's length of 20 the
  // data would be sought 7 bytes too late; for the first entry, whose directory record has none,
  // 13 bytes too early.
  ZipEntrySpec stored = e;
  stored.strName = "stored.txt";
  stored.uMethod = 0;
  stored.strCentralExtra = std::string(20, '\x02');  // differs from the local one
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(ZipBuilder().Add(e).Add(stored).Build(), pArchive), S_OK);
  EXPECT_EQ(ReadEntry(pArchive, "extra.txt"), e.strData);
  EXPECT_EQ(ReadEntry(pArchive, "stored.txt"), e.strData);
}

TEST(XZipArchiveTest, EntriesThisReaderCannotDeliverWholeAreRefused) {
  auto Spec = [](const char* pszName, uint16_t uMethod, uint16_t uFlags) {
    ZipEntrySpec e;
    e.strName = pszName;
    e.strData = "payload";
    e.uMethod = uMethod;
    e.uFlags = uFlags;
    return e;
  };
  // All bits set in both sizes is the zip format's mark that the real sizes are kept in a zip64
  // field.
  ZipEntrySpec zip64 = Spec("zip64.bin", 0, 0);
  zip64.bOverrideSizes = true;
  zip64.uCompressedSize = 0xFFFFFFFFu;
  zip64.uUncompressedSize = 0xFFFFFFFFu;
  // A stored entry is a plain copy, so its two sizes must agree; 7 against 9 cannot both be true.
  ZipEntrySpec mismatched = Spec("mismatch.bin", 0, 0);
  mismatched.bOverrideSizes = true;
  mismatched.uCompressedSize = 7;
  mismatched.uUncompressedSize = 9;
  // The sizes agree here, so only a check against the end of the archive can refuse this one.
  ZipEntrySpec pastEnd = Spec("pastend.bin", 0, 0);
  pastEnd.bOverrideSizes = true;
  pastEnd.uCompressedSize = 100000;
  pastEnd.uUncompressedSize = 100000;
  const std::string bytes = ZipBuilder()
                                .Add(Spec("bzip2.bin", 12, 0))
                                .Add(Spec("encrypted.bin", 8, 1))
                                .Add(Spec("encrypted-stored.bin", 0, 1))
                                .Add(zip64)
                                .Add(mismatched)
                                .Add(pastEnd)
                                .Add(Spec("fine.bin", 8, 0x0800))  // the UTF-8 flag is harmless
                                .Build();
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(OpenBytes(bytes, pArchive), S_OK);
  // Unreadable entries still count in the table and do not spoil the archive; the refusal waits
  // until one of them is opened.
  EXPECT_EQ(AsZip(pArchive)->GetEntryCount(), 7u);
  for (const char* pszName :
       {"bzip2.bin", "encrypted.bin", "encrypted-stored.bin", "zip64.bin", "mismatch.bin", "pastend.bin"}) {
    IXStream* pStream = reinterpret_cast<IXStream*>(1);
    EXPECT_EQ(pArchive->OpenStream(pszName, kOpen_Read, &pStream), E_FAIL) << pszName;
    EXPECT_EQ(pStream, nullptr);
  }
  EXPECT_EQ(ReadEntry(pArchive, "fine.bin"), "payload");

  // A local header that is not one.
  ZipBuilder builder;
  std::string broken = builder.Add("a.txt", "alpha").Build();
  // The archive begins with the first local header, so this breaks its signature. The directory is
  // untouched, hence the open succeeds and only the entry fails.
  broken[0] = 'Q';
  ASSERT_EQ(OpenBytes(broken, pArchive), S_OK);
  IXStream* pStream = nullptr;
  EXPECT_EQ(pArchive->OpenStream("a.txt", kOpen_Read, &pStream), E_FAIL);
}

TEST(XZipArchiveTest, AnEmptyArchiveAndEmptyEntriesWork) {
  QebPtr<IXStorage> pArchive;
  // Without entries the archive still has its end record, which is enough to open it.
  ASSERT_EQ(OpenBytes(ZipBuilder().Build(), pArchive), S_OK);
  EXPECT_EQ(AsZip(pArchive)->GetEntryCount(), 0u);
  EXPECT_EQ(AsZip(pArchive)->GetFirstEntry(), nullptr);
  EXPECT_EQ(AsZip(pArchive)->FindEntry("a"), nullptr);

  ASSERT_EQ(OpenBytes(ZipBuilder().Add("empty.txt", "").Add("empty.bin", "", 0).Build(), pArchive), S_OK);
  for (const char* pszName : {"empty.txt", "empty.bin"}) {
    QebPtr<IXStream> pStream;
    ASSERT_EQ(pArchive->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf()), S_OK);
    char c;
    uint32_t uRead = 3;
    // An empty entry opens normally and is at its end at once, whether deflated or stored, so the
    // very first read gives the end code with a count of zero.
    EXPECT_EQ(pStream->Read(&c, 1, &uRead), XSTREAM_E_READFAILED) << pszName;
    EXPECT_EQ(uRead, 0u);
  }
}
