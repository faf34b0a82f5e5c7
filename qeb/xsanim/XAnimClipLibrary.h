// XAnimClipLibrary: the keyframe animation of one mesh, as the game plays it.
// A table of animated attributes (node path, field, sub-entry) and a list of
// named clips, each holding curves ("channels") of six-float keys. Built in
// memory with one channel per attribute ("non-culled"); Optimise sorts,
// shares path strings and drops channels that never contribute ("culled").
// Only culled libraries are saved; older non-culled streams are culled while
// they are read. Once loaded a library is only read, from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsanim/XSAnimClassIds.h"

inline constexpr GUID IID_IXAnimClipLibrary = {
    0x1F9DAEF1, 0x54B4, 0x4B89, {0x9C, 0x32, 0x32, 0x01, 0x68, 0x9F, 0xC0, 0xC9}};

// How a curve continues outside its keys (3-bit values).
enum InfinityType : int32_t {
  kInfinityConstant = 0,
  kInfinityLinear = 1,
  kInfinityCycle = 2,
  kInfinityCycleRelative = 3,
  kInfinityOscillate = 4,
  kInfinityInvalid = 5,
};

struct XAnimLibInfo {
  XString name;
  uint16_t m_nClipCount = 0;
  uint16_t m_nAttributeCount = 0;
};

struct XAnimAttribute {
  XString path;            // node path, components separated by "|"
  uint8_t uFieldId = 0;    // field index within the node's class
  uint8_t uSubEntry = 0;   // component of the field's value
  uint16_t uTargetFlags = 0;
};

struct XAnimClipInfo {
  XString name;
  float fLength = 0.0f;  // seconds
};

struct XAnimKey {
  float fTime = 0.0f;
  float fValue = 0.0f;
  float fInTanX = 0.0f;
  float fInTanY = 0.0f;
  float fOutTanX = 0.0f;
  float fOutTanY = 0.0f;
};

struct XAnimChannelRecord {
  static constexpr uint8_t kMustContribute = 0x1;
  static constexpr uint8_t kIsWeighted = 0x2;
  static constexpr uint8_t kIsStatic = 0x4;
  static constexpr uint8_t kIsLinear = 0x8;

  uint8_t uFlags = kMustContribute | kIsWeighted | kIsLinear;
  uint32_t uInfinity = 0;  // bits 0-2 pre-infinity, bits 3-5 post-infinity
  uint16_t uAttribute = 0;
  std::vector<XAnimKey> keys;

  InfinityType PreInfinity() const { return static_cast<InfinityType>(uInfinity & 7u); }
  InfinityType PostInfinity() const { return static_cast<InfinityType>((uInfinity >> 3) & 7u); }
  void SetInfinity(uint32_t uPre, uint32_t uPost) { uInfinity = (uPre & 7u) | ((uPost & 7u) << 3); }
};

using XAnimChannelArray = std::vector<XAnimChannelRecord>;

class IXAnimClipLibrary : public IXSerializable {
 public:
  virtual XAnimLibInfo* GetLibraryInfo() = 0;
  // Past the end: reported and null.
  virtual XAnimClipInfo* GetClipInfo(uint32_t nClip) = 0;
  // Reads the culled stream after its name string.
  virtual HRESULT ReadCulledBody(IXObjectInputStream* pStream) = 0;
  virtual void SetAttributeCount(uint32_t nCount) = 0;
  virtual void SetClipCount(uint32_t nCount) = 0;
  virtual void SetName(const XString& name) = 0;
  virtual XAnimAttribute* GetAttribute(uint32_t nIndex) = 0;
  virtual void AddClipWithCount(const XAnimClipInfo& info, XAnimChannelArray** ppChannels, uint32_t nChannels) = 0;
  virtual void AddClip(const XAnimClipInfo& info, XAnimChannelArray** ppChannels) = 0;
  virtual void SortAttributes() = 0;
  virtual void SortClips() = 0;
  virtual void Optimise() = 0;
};

class XAnimClipLibrary : public QebObject<IXAnimClipLibrary, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XAnimClipLibrary)
  QEB_BEGIN_INTERFACE_MAP(XAnimClipLibrary)
    QEB_INTERFACE_ENTRY(IID_IXAnimClipLibrary, IXAnimClipLibrary)
    QEB_INTERFACE_ENTRY(IID_IXSerializable, IXAnimClipLibrary)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnimClipLibrary)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXAnimClipLibrary)
  QEB_END_INTERFACE_MAP()

 public:
  // The counts are u16 fields: a stream claiming more is corrupt.
  static constexpr uint32_t kMaxCount = 0xFFFF;
  // Sub-entries name a component of one field value; more than this is no
  // value the engine has.
  static constexpr uint8_t kMaxSubEntry = 32;

  XAnimClipLibrary() = default;
  ~XAnimClipLibrary() override = default;

  // The culled stream; E_NOTIMPL and nothing written when not culled.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  // Either layout. Counts above kMaxCount, an attribute index or sub-entry
  // out of range and a short read fail the load (E_FAIL); the library is
  // then left empty rather than half read.
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;

  XAnimLibInfo* GetLibraryInfo() override { return &m_LibInfo; }
  XAnimClipInfo* GetClipInfo(uint32_t nClip) override;
  HRESULT ReadCulledBody(IXObjectInputStream* pStream) override;
  void SetAttributeCount(uint32_t nCount) override;
  void SetClipCount(uint32_t nCount) override;
  void SetName(const XString& name) override { m_LibInfo.name = name; }
  XAnimAttribute* GetAttribute(uint32_t nIndex) override;
  void AddClipWithCount(const XAnimClipInfo& info, XAnimChannelArray** ppChannels, uint32_t nChannels) override;
  void AddClip(const XAnimClipInfo& info, XAnimChannelArray** ppChannels) override;
  // Non-culled form only (one channel per attribute); a culled library keeps
  // its attribute order, since its clips have no channel per attribute.
  void SortAttributes() override;
  void SortClips() override;
  void Optimise() override;
  // Optimise without sorting the clips: their indices stay those they were
  // added at (a library whose users keep clip indices grows at its end).
  void OptimiseKeepingClipOrder();

  bool IsCulled() const { return m_bCulled; }
  // The channels of a clip (null past the end).
  const XAnimChannelArray* GetChannels(uint32_t nClip) const {
    return nClip < m_Channels.size() ? &m_Channels[nClip] : nullptr;
  }
  XAnimChannelArray* GetChannels(uint32_t nClip) { return nClip < m_Channels.size() ? &m_Channels[nClip] : nullptr; }
  // Whether the clip poses the same at every time: each channel that
  // contributes is constant (false past the end). Worked out for every clip
  // as the library is read, or at the first question after the library
  // was built or changed in memory; keys edited through GetChannels after
  // that question are not seen.
  bool IsClipStill(uint32_t nClip) const;

 private:
  HRESULT ReadLegacyBody(IXObjectInputStream* pStream);
  HRESULT ReadAttributes(IXObjectInputStream* pStream);
  void Clear();
  void Optimise(bool bSortClips);
  void NoteStillClips() const;

  std::vector<XAnimAttribute> m_Attributes;
  std::vector<XAnimClipInfo> m_ClipInfoArray;
  std::vector<XAnimChannelArray> m_Channels;
  XAnimLibInfo m_LibInfo;
  bool m_bCulled = false;
  // Per clip, whether it is still; valid while m_bStillKnown.
  mutable std::vector<uint8_t> m_StillClips;
  mutable bool m_bStillKnown = false;
};
