/*
 * Builds the shared plumbing of the scene library tests: graphs go to object files in memory and
 * come back, and two containers are compared field by field. Writing and reading mirror each
 * other, with a memory stream attached to a binary or XML writer or reader for one call. Between
 * the two, a test can edit the binary bytes so that the reader meets an older class version. The
 * comparison then walks the class's field descriptors and names the fields that did not survive.
 * Test method tables must be registered after the library has started, which the registering
 * function sees to itself.
 */
#include "XSTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/xs/XImage.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XSFMathDescriptor.h"
#include "qeb/xs/XSUnit.h"
#include "tests/support/SceneLibraryStart.h"

namespace xstest {

void StartSceneLibrary() { StartSceneLibraryOnce(); }

void RegisterTestMethods(ComponentRegistryNode* pNode) {
  StartSceneLibrary();
  // The set lives as long as the program and is keyed by address, so a second call with the same
  // table returns before registering it again.
  static std::set<ComponentRegistryNode*> s_Registered;
  if (!s_Registered.insert(pNode).second) return;
  ComponentRegistry::Register(pNode);
  ComponentRegistry::Distribute();
  XActionClass::OnContainerClassesChanged();
}

// The empty vector is the only sign of failure, as the HRESULT is not passed on. The bytes are
// copied out because the stream is released on return.
std::vector<uint8_t> WriteFile(Format eFormat, IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  HRESULT hr = E_FAIL;
  if (eFormat == Format::kBinary) {
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    pWriter->SetStream(pStream);
    hr = pWriter->WriteObject(pRoot, "root");
    pWriter->SetStream(nullptr);
  } else {
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    pWriter->SetStream(pStream);
    hr = pWriter->WriteObject(pRoot, "root");
    pWriter->SetStream(nullptr);
  }
  if (FAILED(hr)) return {};
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  // The stream's reported size bounds the copy, so only bytes that belong to the file are
  // returned.
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

IXSerializable* ReadFile(Format eFormat, const std::vector<uint8_t>& bytes, HRESULT* phr) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  IXSerializable* pRoot = nullptr;
  HRESULT hr = E_FAIL;
  if (eFormat == Format::kBinary) {
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    hr = pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
  } else {
    QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
    pReader->SetStream(pStream);
    hr = pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
  }
  if (phr != nullptr) *phr = hr;
  // A failed read can still have produced a root. Its reference is dropped here, so a caller that
  // gets null has nothing to release.
  if (FAILED(hr) && pRoot != nullptr) {
    pRoot->Release();
    pRoot = nullptr;
  }
  return pRoot;
}

std::string XmlText(XContainer* pObject) {
  const std::vector<uint8_t> file = WriteFile(Format::kXml, pObject);
  return std::string(file.begin(), file.end());
}

// Every matching TYPE entry gets the version, and a count of 0 changes the version alone. The
// version is written before the marker is searched for, so a false return can leave the file
// changed.
bool StoreAsOlderVersion(std::vector<uint8_t>& file, const char* pszClass, uint8_t uVersion,
                         const std::vector<uint8_t>& marker, size_t uEraseOffset, size_t uEraseCount) {
  // A TYPE entry is 64 bytes: "TYPE", the version byte, ..., the name at 32.
  const size_t uNameSize = std::strlen(pszClass) + 1;
  bool bPatched = false;
  // Adding 64 to i, rather than subtracting it from the size, keeps the unsigned arithmetic from
  // wrapping on a file shorter than one entry.
  for (size_t i = 0; i + 64 <= file.size(); ++i) {
    if (std::memcmp(&file[i], "TYPE", 4) == 0 && std::memcmp(&file[i + 32], pszClass, uNameSize) == 0) {
      file[i + 4] = uVersion;
      bPatched = true;
    }
  }
  auto it = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  if (!bPatched || it == file.end()) return false;
  // With the marker at 200, an offset of 4 and a count of 8, bytes 204 to 211 go. The offset
  // counts from the marker's start, not its end.
  const size_t uAt = static_cast<size_t>(it - file.begin()) + uEraseOffset;
  if (uAt + uEraseCount > file.size()) return false;
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(uAt),
             file.begin() + static_cast<std::ptrdiff_t>(uAt + uEraseCount));
  return true;
}

bool RewriteAsOlderVersion(std::vector<uint8_t>& file, const char* pszClass, uint8_t uVersion, size_t uRecordOffset,
                           size_t uEraseCount, const std::vector<uint8_t>& insert) {
  // Erasing 0 bytes at the first "TYPE" makes this call a pure version patch.
  if (!StoreAsOlderVersion(file, pszClass, uVersion, {'T', 'Y', 'P', 'E'}, 0, 0)) return false;
  // A record starts with "CTNR", the internal flags, the user flags and the
  // dynamic-field count (one byte each); the last record is the one changed.
  static const char kRecords[] = {'C', 'T', 'N', 'R'};
  auto it = std::find_end(file.begin(), file.end(), std::begin(kRecords), std::end(kRecords));
  if (it == file.end()) return false;
  // The 7 skips the four tag bytes and the three single bytes after them, so offset 0 is the first
  // field byte. A record at 100 with offset 4 is edited at 111.
  const size_t uAt = static_cast<size_t>(it - file.begin()) + 7 + uRecordOffset;
  if (uAt + uEraseCount > file.size()) return false;
  file.erase(file.begin() + static_cast<std::ptrdiff_t>(uAt),
             file.begin() + static_cast<std::ptrdiff_t>(uAt + uEraseCount));
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(uAt), insert.begin(), insert.end());
  return true;
}

namespace {

// Float components equal within a relative tolerance.
bool XSTestNearlyEqual(XFieldDescriptor* pFD, XContainer* pA, XContainer* pB, float fTolerance) {
  auto* pMath = dynamic_cast<XSFMathDescriptor*>(pFD);
  if (pMath == nullptr || pMath->GetConversion() != XSFMathDescriptor::Conversion::kFloat) return false;
  const uint32_t n = pMath->GetComponents();
  // The components must fill the whole field, so that the two buffers hold its complete value.
  // Anything else counts as not nearly equal and gets reported.
  if (n == 0 || n * sizeof(float) != pFD->GetType()->GetSize()) return false;
  std::vector<float> a(n), b(n);
  pMath->Get(pA, a.data(), n * sizeof(float));
  pMath->Get(pB, b.data(), n * sizeof(float));
  for (uint32_t k = 0; k < n; ++k)
    if (std::fabs(a[k] - b[k]) > fTolerance * std::max(std::fabs(a[k]), std::fabs(b[k]))) return false;
  return true;
}

}  // namespace

// The field list comes from pA's class, so pB must be of the same class. Names come back in
// descriptor order.
std::vector<std::string> DifferingFields(XContainer* pA, XContainer* pB, float fTolerance) {
  std::vector<std::string> out;
  XContainerClass* pClass = pA->GetContainerClass();
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
    if ((pFD->GetFlags() & (kFieldTransient | kFieldObsolete)) != 0) continue;
    if (pFD->Equals(pA, pB)) continue;
    // Reached only when the exact comparison fails. A tolerance of 0 leaves that comparison as the
    // sole test.
    if (fTolerance > 0.0f && XSTestNearlyEqual(pFD, pA, pB, fTolerance)) continue;
    out.push_back(pFD->GetName());
  }
  return out;
}

XImageRef MakeImage(int32_t iFormat, uint16_t uWidth, uint16_t uHeight, uint16_t uMips) {
  XImageRef pImage(New<XImage>());
  pImage->m_Format = iFormat;
  pImage->m_Width = uWidth;
  pImage->m_Height = uHeight;
  pImage->m_MipLevels = uMips;
  // AllocateLevels is given no sizes, so the fields above must be set first. EXPECT is used
  // because ASSERT needs a function returning void; on failure the test is marked failed but the
  // image is still returned.
  EXPECT_TRUE(pImage->AllocateLevels(true));
  return pImage;
}

std::vector<uint8_t> ImageBytes(const XImage* pImage) {
  // Two pointers in braces select the vector's range constructor, so this copies the bytes between
  // them.
  return {pImage->GetData(), pImage->GetData() + pImage->GetDataSize()};
}

}  // namespace xstest
