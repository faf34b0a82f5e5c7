// The content pipeline's tool input, from arbitrary bytes: numbered level
// file names split and matched by the compress action (names without
// "_1." or ".", with "%"), shader-library names searched through a library
// tree of folders (empty names, long paths, deep nesting), and the
// paper-clip generator over clips of any length (0, negative, NaN,
// infinite) and paper nodes of any name.
//
// Input: three parts separated by 0x00 bytes: the level file name and an
// image name; the library tree and the wanted name; the clips and nodes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsaux/XCompressImagesAction.h"
#include "qeb/xsaux/XReplacePsShaderAction.h"
#include "tests/support/ContentToolsStart.h"
#include "tests/support/PaperMeshStart.h"

namespace {

// Answers every request with nothing: the fuzzed names never reach a file.
class PipelineFuzzNoFiles final : public IXResourceRequestHandler {
 public:
  HRESULT RequestImage(const char*, XImage** ppImage) override {
    *ppImage = nullptr;
    return E_FAIL;
  }
  HRESULT RequestGraphSet(const char*, IXUnknown** ppGraphSet) override {
    *ppGraphSet = nullptr;
    return E_FAIL;
  }
};

template <class T>
T* PipelineFuzzAction() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

void PipelineFuzzNames(const std::string& strPart) {
  const size_t uBreak = strPart.find('\n');
  const std::string strFile = strPart.substr(0, uBreak);
  const std::string strImage = uBreak == std::string::npos ? std::string() : strPart.substr(uBreak + 1);
  std::string strStem, strExtension;
  if (XCompressImagesAction::SplitLevelFileName(strFile, strStem, strExtension)) {
    if (strStem.size() + strExtension.size() > strFile.size()) __builtin_trap();
  }
  (void)XCompressImagesAction::ImageFileKey(strImage);
  // A small image through the image method: the level files are looked up
  // (and found nowhere), then the image is compressed from its own pixels.
  QebPtr<XImage> pImage;
  pImage.Attach(XImage::Create());
  pImage->m_Name = strImage.c_str();
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = pImage->m_Height = 4;
  pImage->AllocateLevels(true);
  auto* pAction = PipelineFuzzAction<XCompressImagesAction>();
  pAction->SetSourceFile(strFile.c_str());
  pAction->CompressVisitedImage(pImage.Get());
  pAction->CompressImageFromFiles(pImage.Get(), strFile.c_str());
  pAction->Release();
}

// Bytes as a tree: '/' opens a folder (named by the text up to the next
// control byte), '\\' closes one, '!' adds a shader leaf, '>' a redirect;
// a '?' starts the wanted name, which runs to the part's end.
void PipelineFuzzLibrary(const std::string& strPart) {
  const size_t uWanted = strPart.find('?');
  const std::string strTree = strPart.substr(0, uWanted);
  const std::string strWanted = uWanted == std::string::npos ? std::string() : strPart.substr(uWanted + 1);
  QebPtr<XShaderLibraryFolder> pRoot;
  pRoot.Attach(XSNewContainer<XShaderLibraryFolder>());
  std::vector<XShaderLibraryFolder*> stack = {pRoot.Get()};
  const uint32_t uNodes = QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes);
  size_t i = 0;
  auto name = [&]() {
    std::string s;
    while (i < strTree.size() && std::strchr("/\\!>", strTree[i]) == nullptr && s.size() < 1024) s += strTree[i++];
    return s;
  };
  uint32_t uMade = 0;
  while (i < strTree.size() && uMade < 4096) {
    const char c = strTree[i++];
    ++uMade;
    if (c == '/') {
      auto* pFolder = XSNewContainer<XShaderLibraryFolder>();
      pFolder->m_Name = name().c_str();
      XMFImpl::AppendInterface(stack.back(), uNodes, static_cast<IXSerializable*>(static_cast<XContainer*>(pFolder)));
      pFolder->Release();
      stack.push_back(pFolder);
    } else if (c == '\\') {
      if (stack.size() > 1) stack.pop_back();
    } else if (c == '!') {
      auto* pLeaf = XSNewContainer<XPsShaderLibraryShader>();
      auto* pInstance = XSNewContainer<XPsShaderInstance>();
      pInstance->m_Name = name().c_str();
      pLeaf->m_ShaderInstance = pInstance;
      XMFImpl::AppendInterface(stack.back(), uNodes, static_cast<IXSerializable*>(static_cast<XContainer*>(pLeaf)));
      pLeaf->Release();
    } else if (c == '>') {
      auto* pRedirect = XSNewContainer<XPsShaderLibraryRedirect>();
      pRedirect->m_Name = name().c_str();
      XMFImpl::AppendInterface(stack.back(), uNodes,
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pRedirect)));
      pRedirect->Release();
    } else {
      pRoot->m_Name = (std::string(pRoot->m_Name.c_str()) + c).c_str();
    }
  }
  (void)XReplacePsShaderAction::FindInLibrary(pRoot.Get(), strWanted.c_str());
}

// Bytes as clips and nodes: up to three clips of four-byte lengths (held to
// a few seconds unless they are no usable length), then node names split
// at '\n'.
void PipelineFuzzPaper(const std::string& strPart) {
  size_t i = 0;
  const uint32_t uClips = strPart.empty() ? 0u : static_cast<uint8_t>(strPart[i++]) % 4u;
  std::vector<float> lengths;
  for (uint32_t c = 0; c < uClips; ++c, i += 4) {
    float fLength = 0.0f;
    if (i + 4 <= strPart.size()) std::memcpy(&fLength, strPart.data() + i, 4);
    if (std::isfinite(fLength) && fLength > 4.0f) fLength = std::fmod(fLength, 4.0f);
    lengths.push_back(fLength);
  }
  std::vector<std::string> nodes;
  while (i < strPart.size() && nodes.size() < 80) {
    const size_t uEnd = strPart.find('\n', i);
    nodes.push_back(strPart.substr(i, uEnd == std::string::npos ? std::string::npos : uEnd - i));
    if (uEnd == std::string::npos) break;
    i = uEnd + 1;
  }
  test_support::PaperMesh made = test_support::MakePaperMesh(
      {"Arm", "ArmShapeL", "Leg"}, lengths, nodes, (uClips & 1) != 0 ? kPaperAxis_X : kPaperAxis_Z);
  XMeshInstance::GeneratePaperClipsOf(made.pMesh.Get());
  // The frame data holds exactly what the clips' change bits say.
  XPaperClipLibrary* pLibrary = made.pLibrary;
  for (uint32_t c = 0; c < XSListCount(pLibrary->m_PaperClips); ++c) {
    const auto* pClip = static_cast<const XPaperClip*>(XSListEntry(pLibrary->m_PaperClips, c));
    const uint64_t uWanted = uint64_t{nodes.size()} * 8 +
                             uint64_t{pClip->m_FrameNodeSize} * (pClip->m_NumFrames > 0 ? pClip->m_NumFrames - 1u : 0u);
    if (pClip->m_NumFrames == 0 || pClip->m_FrameData->GetElementCount() != uWanted) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static PipelineFuzzNoFiles s_NoFiles;
  static const bool s_bStarted = [] {
    StartContentToolsOnce();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    if (XResourceManager* pManager = XResourceManager::GetInstance()) pManager->SetRequestHandler(&s_NoFiles);
    // Bad input is reported, not fatal: keep the output quiet.
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    return true;
  }();
  (void)s_bStarted;
  if (uSize > 1 << 16) return 0;
  const std::string strInput(reinterpret_cast<const char*>(pData), uSize);
  std::vector<std::string> parts(3);
  size_t uAt = 0;
  for (size_t k = 0; k < 3 && uAt <= strInput.size(); ++k) {
    const size_t uEnd = k < 2 ? strInput.find('\0', uAt) : std::string::npos;
    parts[k] = strInput.substr(uAt, uEnd == std::string::npos ? std::string::npos : uEnd - uAt);
    if (uEnd == std::string::npos) break;
    uAt = uEnd + 1;
  }
  PipelineFuzzNames(parts[0]);
  PipelineFuzzLibrary(parts[1]);
  PipelineFuzzPaper(parts[2]);
  return 0;
}
