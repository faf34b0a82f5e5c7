// Baking a mesh instance's skeletal clips into flip-book (paper) clips: the
// content pipeline's step after the paper conversion has set up the nodes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"

namespace XMeshInstancePaper {

// FrameCount multiplies by this rate while the sampling loop steps by kFrameTime, so the two must
// stay reciprocals of each other.
constexpr float kFramesPerSecond = 30.0f;
constexpr float kFrameTime = 1.0f / 30.0f;
// A library may hold at most kMaxNodes - 1 paper nodes.
constexpr uint32_t kMaxNodes = 75;
// The clip's frame count is stored in 16 bits.
constexpr uint32_t kMaxFrames = 65535;
// Node names are kept below this many characters.
constexpr uint32_t kMaxNameLength = 256;

// A bit is set for a node when some later frame of the clip differs from frame 0 in that part.
// Frames after the first store only the marked parts: 3 values for position, 4 for placement, 1
// for texture. A node with bits 5 (position and texture) takes 4 values per later frame.
enum ChangeBits : uint16_t { kPosition = 1, kPlacement = 2, kTexture = 4 };

// One node at one frame: position x, y, z; placement p0..p3; texture frame.
struct Sample {
  float afPosition[3];
  float afPlacement[4];
  int32_t iTexture;
};

// Duration in seconds to a frame count: rounded up; a clip of no (or no
// usable) length still has its first frame.
uint32_t FrameCount(float fDuration) {
  // The negated comparison also catches NaN, which would pass a plain "<= 0" test.
  if (!(fDuration > 0.0f) || !std::isfinite(fDuration)) return 1;
  // 0.5 s gives 15 frames; 0.51 s gives 15.3, rounded up to 16.
  const float fFrames = std::ceil(fDuration * kFramesPerSecond);
  if (!(fFrames < static_cast<float>(kMaxFrames))) return kMaxFrames;
  return std::max<uint32_t>(1, static_cast<uint32_t>(fFrames));
}

// Value x 128 truncated to 16 bits; a value outside the range saturates.
int16_t Quantise(float fValue) {
  const float f = fValue * 128.0f;
  // NaN is the one value unequal to itself. It and the range ends are handled before the cast,
  // because converting an unrepresentable float to int16_t is undefined. 1.0 becomes 128, -0.01
  // becomes -1, and 300.0 (38400) saturates at 32767.
  if (!(f == f)) return 0;
  if (f >= 32767.0f) return 32767;
  if (f <= -32768.0f) return -32768;
  return static_cast<int16_t>(f);
}

XString ClippedName(const char* psz) {
  const size_t uLength = std::strlen(psz);
  if (uLength < kMaxNameLength) return XString(psz);
  return XString(std::string(psz, kMaxNameLength - 1).c_str());
}

// The first "Shape" of the name removed.
XString WithoutShape(const XString& strName) {
  std::string s = strName.c_str();
  // The search is case-sensitive and takes one match: "LeafShape01" becomes "Leaf01", "ShapeShape"
  // becomes "Shape".
  const size_t uAt = s.find("Shape");
  if (uAt == std::string::npos) return strName;
  s.erase(uAt, 5);
  return XString(s.c_str());
}

template <class T>
T* Sized(QebArray** ppArray, uint32_t uCount) {
  return reinterpret_cast<T*>(XMFImpl::Resize(ppArray, uCount, sizeof(T), XMFImpl::kDiscard));
}

// The class is checked before the downcast, so a missing entry or one of another kind gives null,
// which callers must expect.
XPaperNode* NodeAt(XPaperClipLibrary* pLibrary, uint32_t i) {
  XContainer* p = XSListEntry(pLibrary->m_PaperNodes, i);
  return p && p->GetClass()->IsKindOf(&XPaperNode::c_class) ? static_cast<XPaperNode*>(p) : nullptr;
}

}  // namespace XMeshInstancePaper

void XMeshInstance::GeneratePaperClips() {
  using namespace XMeshInstancePaper;
  XPaperClipLibrary* pLibrary = m_pPaperClipLibrary;
  if (!pLibrary) {
    QebAssertFailed(__FILE__, __LINE__,
                    "There is no PaperClipLibrary, you need to apply the XConvertToPaperAnimAction to the "
                    "object's GraphSet");
    return;
  }
  if (pLibrary->m_Status == kPaperLib_Invalid)
    QebAssertFailed(__FILE__, __LINE__,
                    "The PaperClipLibrary has no nodes setup - you need to apply the XConvertToPaperAnimAction "
                    "to the object's GraphSet");
  if (pLibrary->m_Status == kPaperLib_Complete)
    QebAssertFailed(__FILE__, __LINE__, "The PaperClipLibrary has already generated paper clips");
  // Without skeletal clips there is nothing to sample, and the library keeps its status.
  if (!m_pClipLibrary) return;

  // The nodes the library really holds, whatever its count claims.
  const uint32_t N = std::min(pLibrary->m_NumNodes, XSListCount(pLibrary->m_PaperNodes));
  if (N >= kMaxNodes) {
    // The drawing order and the frame layout hold at most 74 nodes.
    QebAssertFailed(__FILE__, __LINE__, "Too many paper animation nodes!");
    return;
  }
  // The skeletal clips: the descriptor's clip queries answer for the
  // flip-book library as soon as there is one.
  XAnimClipLibrary* pClips = m_pClipLibrary;
  const uint32_t uClips = pClips->GetLibraryInfo()->m_nClipCount;
  // uBase equal to uClips means that no clip is called "Base"; otherwise it is the first one of
  // that name.
  uint32_t uBase = uClips;
  for (uint32_t c = 0; c < uClips && uBase == uClips; ++c)
    if (const XAnimClipInfo* pInfo = pClips->GetClipInfo(c); pInfo && pInfo->name == "Base") uBase = c;
  pLibrary->m_NumPaperClips = uClips;
  pLibrary->m_FrameTimeLength = kFrameTime;
  const bool bAxisX = pLibrary->m_Axis == kPaperAxis_X;

  // One row per frame, one column per node: with N = 3, node 1 at frame 2 is element 2 * 3 + 1 =
  // 7.
  std::vector<Sample> samples;
  std::vector<uint16_t> bits(N);
  std::vector<uint8_t> order(N);
  std::vector<float> depth(N);
  for (uint32_t c = 0; c < uClips; ++c) {
    // Repeated for every clip because the "Base" clip's own turn ends by setting its weight to 0.
    if (uBase < uClips) PlayAnimation(uBase, 0.0f, 1.0f);
    XPaperClip* pClip = XSNewContainer<XPaperClip>();
    if (!pClip) return;
    const XAnimClipInfo* pInfo = pClips->GetClipInfo(c);
    const float fDuration = pInfo ? pInfo->fLength : 0.0f;
    const uint32_t F = FrameCount(fDuration);
    pClip->m_Name = ClippedName(pInfo ? pInfo->name.c_str() : "");
    pClip->m_NumFrames = static_cast<uint16_t>(F);

    samples.assign(static_cast<size_t>(N) * F, Sample{});
    for (uint32_t n = 0; n < N; ++n) {
      bits[n] = 0;
      order[n] = static_cast<uint8_t>(n);
      depth[n] = -999999.0f;
    }
    float t = 0.0f;
    for (uint32_t f = 0; f < F; ++f) {
      PlayAnimation(c, t, 1.0f);
      // PlayAnimation sets the clip's time and weight; Update then poses the graph, so the world
      // matrices read below belong to this frame. The sampling time itself advances only through
      // t.
      Update(kFrameTime);
      for (uint32_t n = 0; n < N; ++n) {
        const XPaperNode* pNode = NodeAt(pLibrary, n);
        Sample& s = samples[static_cast<size_t>(f) * N + n];
        // A node the graph does not have samples zero placement and position.
        XMatrix43f m;
        m.m11 = m.m22 = m.m33 = 0.0f;
        if (!pNode || GetNodeWorldMatrix(pNode->m_Name.c_str(), m) < 0)
          QebAssertFailed(__FILE__, __LINE__, "Query node transform couldn't find paper node object");
        int32_t iChild = 0;
        // A node that is no selector fails here and counts as child 0, leaving its texture frame
        // ID unchanged. With ID 12 and selected child 3 the sample is 15.
        if (pNode && GetSelectedChild(pNode->m_Name.c_str(), &iChild) < 0) iChild = 0;
        s.iTexture = (pNode ? pNode->m_TextureFrameID : 0) + iChild;
        s.afPosition[0] = m.m41;
        s.afPosition[1] = m.m42;
        s.afPosition[2] = m.m43;
        // The placement is the 2x2 part of the matrix across the library's axis, column by column:
        // y and z when the axis is X, otherwise x and y.
        const float afX[4] = {m.m22, m.m32, m.m23, m.m33};
        const float afZ[4] = {m.m11, m.m21, m.m12, m.m22};
        std::memcpy(s.afPlacement, bAxisX ? afX : afZ, sizeof(s.afPlacement));
        if (f > 0) {
          const Sample& first = samples[n];
          // Each frame is compared with frame 0, not with its predecessor, and a bit once set
          // stays set. The comparison is bytewise, so even 0.0 against -0.0 counts as a change.
          if (std::memcmp(s.afPosition, first.afPosition, sizeof(s.afPosition)) != 0) bits[n] |= kPosition;
          if (std::memcmp(s.afPlacement, first.afPlacement, sizeof(s.afPlacement)) != 0) bits[n] |= kPlacement;
          if (s.iTexture != first.iTexture) bits[n] |= kTexture;
        } else {
          // Depth is taken from frame 0 alone, so one drawing order serves the whole clip.
          depth[n] = bAxisX ? s.afPosition[0] : s.afPosition[2];
        }
      }
      if (f == 0) {
        // Smallest depth first; equal depths keep their order.
        for (bool bSwapped = true; bSwapped;) {
          bSwapped = false;
          // The bound is written i + 1 < N because N - 1 would wrap when N is 0. Only a strictly
          // greater depth swaps, which keeps ties stable and lets the loop end: depths 5, 2, 2
          // give the order 1, 2, 0.
          for (uint32_t i = 0; i + 1 < N; ++i)
            if (depth[order[i]] > depth[order[i + 1]]) {
              std::swap(order[i], order[i + 1]);
              bSwapped = true;
            }
        }
      }
      // Frame f falls at f / 30 s, so a 0.5 s clip is sampled from 0 to 14/30 s. The clamp keeps
      // accumulated rounding from running past the duration.
      t = std::min(t + kFrameTime, fDuration > 0.0f ? fDuration : 0.0f);
    }

    uint16_t* pActive = Sized<uint16_t>(&pClip->m_ActiveNodeElements, N);
    uint16_t* pOffsets = Sized<uint16_t>(&pClip->m_NodeOffsets, N);
    uint8_t* pOrder = Sized<uint8_t>(&pClip->m_NodeOrder, N);
    uint32_t uFrameNodeSize = 0;
    for (uint32_t n = 0; n < N; ++n) {
      if (pActive) pActive[n] = bits[n];
      // The offset counts values from the start of a later frame's block, not bytes. If nodes 0
      // and 1 have bits 5 and 2, their offsets are 0 and 4, and node 2 starts at 8. With at most
      // 74 nodes of 8 values, 592 is the largest block, well within 16 bits.
      if (pOffsets) pOffsets[n] = static_cast<uint16_t>(uFrameNodeSize);
      if (pOrder) pOrder[n] = order[n];
      uFrameNodeSize += ((bits[n] & kPlacement) ? 4u : 0u) + ((bits[n] & kPosition) ? 3u : 0u) +
                        ((bits[n] & kTexture) ? 1u : 0u);
    }
    pClip->m_FrameNodeSize = static_cast<uint16_t>(uFrameNodeSize);
    // Frame 0 stores all 8 values of every node, later frames only the changing ones. Two nodes, a
    // block of 4 and 15 frames need 16 + 4 * 14 = 72 values.
    const uint64_t uSize = uint64_t{N} * 8 + uint64_t{uFrameNodeSize} * (F - 1);
    int16_t* pData = uSize <= UINT32_MAX ? Sized<int16_t>(&pClip->m_FrameData, static_cast<uint32_t>(uSize)) : nullptr;
    uint64_t uWritten = 0;
    uint64_t uRead = 0;
    // With no nodes the size is 0 and a null array is fine. If the array could not be had for a
    // larger size, nothing is written and the count checks below report it.
    if (pData || uSize == 0) {
      auto put = [&](int16_t v) {
        if (uWritten >= uSize) {
          QebAssertFailed(__FILE__, __LINE__, "Gone over the frame data array size");
          return;
        }
        pData[uWritten++] = v;
      };
      for (uint32_t f = 0; f < F; ++f)
        for (uint32_t n = 0; n < N; ++n) {
          const Sample& s = samples[static_cast<size_t>(f) * N + n];
          ++uRead;
          // Frame 0 writes every part whatever the bits say, since a part that never changes is
          // stored nowhere else. The part sizes must agree with the sum that built the offsets.
          const uint16_t uBits = f == 0 ? (kPlacement | kPosition | kTexture) : bits[n];
          if (uBits & kPlacement)
            for (float v : s.afPlacement) put(Quantise(v));
          if (uBits & kPosition)
            for (float v : s.afPosition) put(Quantise(v));
          // Only the low 16 bits are kept: frame 40000 is stored as -25536, the same bit pattern.
          if (uBits & kTexture) put(static_cast<int16_t>(static_cast<uint16_t>(s.iTexture & 0xFFFF)));
        }
    }
    if (uWritten != uSize) QebAssertFailed(__FILE__, __LINE__, "Node data isn't the same as calculated");
    if (uRead != samples.size()) QebAssertFailed(__FILE__, __LINE__, "Incorrect number of nodes");
    samples.clear();
    XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperClips),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pClip)));
    // Drops the loop's own reference, after the append so that the library's list already holds
    // the clip.
    pClip->Release();
    // Takes the clip's weight back to 0 so that it does not blend into the next clip's samples.
    PlayAnimation(c, 0.0f, 0.0f);
  }
  // Renaming waits until every clip is sampled, because the matrix and selector lookups above find
  // the graph's nodes by these names.
  for (uint32_t n = 0; n < N; ++n)
    if (XPaperNode* pNode = NodeAt(pLibrary, n)) pNode->m_Name = ClippedName(WithoutShape(pNode->m_Name).c_str());
  pLibrary->m_Status = kPaperLib_Complete;
}

bool XMeshInstance::GeneratePaperClipsOf(XMeshDescriptor* pMesh) {
  if (!pMesh) return false;
  auto* pInstance = new XMeshInstance();
  pInstance->m_bStandalone = true;
  pInstance->AddRef();
  if (pInstance->Initialise(pMesh, "", false) >= 0) {
    // Must precede the baking, whose PlayAnimation calls would register an updatable instance.
    pInstance->SetUpdatable(false);  // no manager's update pass for it
    pInstance->GeneratePaperClips();
  }
  // The last release leaves a standalone object in place, so the delete belongs here, also after a
  // failed Initialise.
  pInstance->Release();
  delete pInstance;
  // The answer is read from the descriptor's library, so one that was already complete gives true
  // even if Initialise failed.
  const XPaperClipLibrary* pLibrary = pMesh->GetPaperClipLibrary();
  return pLibrary && pLibrary->m_Status == kPaperLib_Complete;
}
