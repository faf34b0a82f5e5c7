/*
 * Turns play requests into clip weights and timings on one animation instance, then has that
 * instance pose itself. Play works out absolute start, end and transition times and either hands
 * the record to StartNow or queues it. Update, called after SetTime, advances what plays, starts
 * what is due, settles rivals and derives weights from the transition times. SetInstance comes
 * first, since it builds the attribute masks that decide which clips compete. The weights live in
 * the instance, so dropping a playing record goes together with zeroing its clip's weight.
 */
#include "qeb/xsanim/XAnimScheduler.h"

#include <algorithm>
#include <cmath>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XSAnimUnit.h"

static const QebClassInfo s_XAnimSchedulerInfo = {
    "XAnimScheduler", 0,      sizeof(XAnimScheduler), &CLSID_XAnimScheduler, &g_XSAnimUnit, 0, 0, 0,
    nullptr,          nullptr};
QebClass XAnimScheduler::c_class(&s_XAnimSchedulerInfo, &XAnimScheduler::c_class,
                                 &QebCreateTracked<XAnimScheduler>, kCategoryObject, nullptr);

namespace XAnimSchedulerImpl {

// Null unless the library's class is exactly XAnimClipLibrary: the static_cast relies on this
// test, and a derived class does not pass it.
XAnimClipLibrary* LibraryOf(IXAnimInstance* pInstance) {
  IXAnimClipLibrary* p = pInstance ? pInstance->GetClipLibrary() : nullptr;
  return p && p->GetClass() == &XAnimClipLibrary::c_class ? static_cast<XAnimClipLibrary*>(p) : nullptr;
}

}  // namespace XAnimSchedulerImpl

using namespace XAnimSchedulerImpl;

// The weights are zeroed while the instance is still held: it may live on elsewhere and would keep
// the last weights set here.
XAnimScheduler::~XAnimScheduler() {
  m_playingAnims.clear();
  m_queuedAnims.clear();
  ZeroAllWeights();
  if (m_pInstance) m_pInstance->Release();
}

uint32_t XAnimScheduler::ClipCount() const {
  const XAnimClipLibrary* p = LibraryOf(m_pInstance);
  return p ? const_cast<XAnimClipLibrary*>(p)->GetLibraryInfo()->m_nClipCount : 0u;
}

float XAnimScheduler::ClipLength(uint32_t uClip) const {
  XAnimClipLibrary* p = LibraryOf(m_pInstance);
  const XAnimClipInfo* pInfo = p ? p->GetClipInfo(uClip) : nullptr;
  return pInfo ? pInfo->fLength : 0.0f;
}

void XAnimScheduler::ZeroAllWeights() {
  if (!m_pInstance) return;
  const uint32_t n = ClipCount();
  for (uint32_t c = 0; c < n; ++c) m_pInstance->SetClipWeight(c, 0.0f);
}

void XAnimScheduler::SetWeight(uint32_t uClip, float fWeight) {
  if (m_pInstance) m_pInstance->SetClipWeight(uClip, fWeight);
}

// Maps the clip's whole length onto the span from start to end. A clip of length 2 scheduled from
// 10 to 11 gets rate 2 and offset -20, so at time 10.5 its clip time is 2 x 10.5 - 20 = 1.
void XAnimScheduler::SetClipTiming(const ScheduledAnim& anim) {
  const float fRate = ClipLength(anim.uClip) / (anim.fEndTime - anim.fStartTime);
  if (m_pInstance) m_pInstance->SetClipTime(anim.uClip, -anim.fStartTime * fRate, fRate);
}

// One bit per attribute, with the words of a clip side by side. 40 attributes take (40 + 31) / 32
// = 2 words per clip, and attribute 35 of clip 1 is bit 3 of word 1 x 2 + 1 = 3.
void XAnimScheduler::BuildClipMasks() {
  XAnimClipLibrary* pLibrary = LibraryOf(m_pInstance);
  const uint32_t uClips = pLibrary ? pLibrary->GetLibraryInfo()->m_nClipCount : 0u;
  const uint32_t uAttributes = pLibrary ? pLibrary->GetLibraryInfo()->m_nAttributeCount : 0u;
  m_uMaskWords = (uAttributes + 31u) / 32u;
  m_ClipMasks.assign(static_cast<size_t>(uClips) * m_uMaskWords, 0u);
  for (uint32_t c = 0; c < uClips; ++c) {
    const XAnimChannelArray* pChannels = pLibrary->GetChannels(c);
    if (!pChannels) continue;
    // A channel without keys does not make its clip a rival. An attribute past the count is
    // skipped, as its bit could land in another clip's words.
    for (const XAnimChannelRecord& ch : *pChannels)
      if (!ch.keys.empty() && ch.uAttribute < uAttributes)
        m_ClipMasks[static_cast<size_t>(c) * m_uMaskWords + ch.uAttribute / 32u] |= 1u
                                                                                    << (ch.uAttribute % 32u);
  }
}

bool XAnimScheduler::Conflict(uint32_t uClipA, uint32_t uClipB) const {
  if (m_uMaskWords == 0) return false;
  const size_t uClips = m_ClipMasks.size() / m_uMaskWords;
  if (uClipA >= uClips || uClipB >= uClips) return false;
  const uint32_t* a = &m_ClipMasks[static_cast<size_t>(uClipA) * m_uMaskWords];
  const uint32_t* b = &m_ClipMasks[static_cast<size_t>(uClipB) * m_uMaskWords];
  for (uint32_t i = 0; i < m_uMaskWords; ++i)
    if (a[i] & b[i]) return true;
  return false;
}

// AddRef precedes Release so that setting the same instance again cannot free it. Stop follows the
// swap, so it zeroes the weights of the new instance. The masks are a snapshot: a library given to
// the instance later is not seen until this is called again.
HRESULT XAnimScheduler::SetInstance(IXAnimInstance* pInstance) {
  QEB_ASSERT(m_playingAnims.size() == 0);
  QEB_ASSERT(m_queuedAnims.size() == 0);
  QEB_ASSERT(pInstance != 0);
  if (pInstance) pInstance->AddRef();
  if (m_pInstance) m_pInstance->Release();
  m_pInstance = pInstance;
  Stop(kStopAll);
  BuildClipMasks();
  return 0;
}

// A negative fDelay means after everything scheduled; a negative fBlendTime means blending until
// the schedule's present end. A refused call uses up an id too.
int32_t XAnimScheduler::Play(uint32_t uClip, bool bLoop, bool bOption, float fDelay, float fSpeed,
                             float fBlendTime, bool bManualWeight) {
  const uint32_t uId = m_uNextId;
  m_uNextId = (m_uNextId + 1u) & 0xFFFFu;
  if (!m_pInstance || uClip >= ClipCount() || uClip > ScheduledAnim::kClipMask) {
    QebAssertFailed(__FILE__, __LINE__, "uClip < m_nClipCount");
    return -1;
  }
  float fToEnd = 0.0f;
  if (fDelay < 0.0f) {
    if (!GetTimeToEnd(&fToEnd)) return -1;
    fDelay = fToEnd;
  }
  // GetTimeToEnd writes its result even when a looping clip makes it return false, so the blend
  // still has a length. With 4 left to the end and a delay of 1, the blend takes 3.
  if (fBlendTime < 0.0f) {
    GetTimeToEnd(&fToEnd);
    fBlendTime = fDelay <= fToEnd ? fToEnd - fDelay : 0.0f;
  }
  ScheduledAnim anim;
  anim.uClip = uClip;
  anim.uOptions = (bLoop ? ScheduledAnim::kLoop : 0u) | (bOption ? ScheduledAnim::kOption : 0u) |
                  (bManualWeight ? ScheduledAnim::kManualWeight : 0u);
  anim.fStartTime = m_fTime + fDelay;
  // The speed is kept only as a shorter or longer span: length 2 at speed 2 ends 1 after the
  // start, and SetClipTiming recovers the rate from that.
  anim.fEndTime = anim.fStartTime + ClipLength(uClip) / fSpeed;
  anim.fStartTransitionTime = anim.fStartTime;
  anim.fEndTransitionTime = std::min(anim.fStartTime + fBlendTime, anim.fEndTime);
  anim.uFlags =
      (uId << ScheduledAnim::kIdShift) |
      (anim.fEndTransitionTime == anim.fStartTime ? ScheduledAnim::kFull : ScheduledAnim::kBlendingIn);
  if (fDelay == 0.0f)
    StartNow(anim);
  else
    m_queuedAnims.push_back(anim);
  return static_cast<int32_t>(uId);
}

// Adds the record to the playing list and fades or cuts its rivals, the playing clips that share
// an attribute with it. Clips with manual weight neither cause this fading nor undergo it.
void XAnimScheduler::StartNow(ScheduledAnim r) {
  const float b = r.fEndTransitionTime - r.fStartTransitionTime;
  float fLatest = m_fTime;
  bool bRivals = false;
  if (!r.HasManualWeight()) {
    for (size_t i = 0; i < m_playingAnims.size();) {
      ScheduledAnim& p = m_playingAnims[i];
      if (p.HasManualWeight() || !Conflict(p.uClip, r.uClip)) {
        ++i;
        continue;
      }
      bRivals = true;
      bool bRemove = false;
      if (b == 0.0f) {
        bRemove = true;
      } else {
        switch (p.GetState()) {
          // A rival caught in its own blend-in turns round without a jump, because its fade-out
          // gets a start that yields its present weight. At time 10, a blend-in from 9 to 13 has w
          // = 0.25. If the new blend ends at 12, the start becomes 12 - 2 / 0.25 = 4, and (12 -
          // 10) / (12 - 4) is 0.25 again.
          case ScheduledAnim::kBlendingIn: {
            p.SetState(ScheduledAnim::kBlendingOut);
            const float fLength = p.fEndTransitionTime - p.fStartTransitionTime;
            const float w = fLength == 0.0f ? 1.0f : (m_fTime - p.fStartTransitionTime) / fLength;
            if (w == 0.0f) {
              bRemove = true;
              break;
            }
            const float w1 = std::min(w, 1.0f);
            p.fStartTransitionTime = r.fEndTransitionTime - (r.fEndTransitionTime - m_fTime) / w1;
            p.fEndTransitionTime = r.fEndTransitionTime;
            bRemove = p.fStartTransitionTime == p.fEndTransitionTime;
            break;
          }
          // A clip that ends within the new blend must have faded by its own end. With a blend
          // from 10 to 12 and a rival ending at 11, the rival fades from 10 to 11.
          case ScheduledAnim::kFull:
            p.SetState(ScheduledAnim::kBlendingOut);
            p.fStartTransitionTime = r.fStartTransitionTime;
            if (!p.Loops() && p.fEndTime <= r.fEndTransitionTime) {
              p.fEndTransitionTime = p.fEndTime;
              fLatest = std::max(fLatest, p.fEndTime);
            } else {
              p.fEndTransitionTime = r.fEndTransitionTime;
              fLatest = r.fEndTransitionTime;
            }
            break;
          // A fade that finishes in time is left alone. A longer one is squeezed to the new end
          // with its present weight kept, by the same formula as above.
          case ScheduledAnim::kBlendingOut: {
            if (p.fEndTransitionTime <= r.fEndTransitionTime) {
              fLatest = std::max(fLatest, p.fEndTransitionTime);
              break;
            }
            const float fLength = p.fEndTransitionTime - p.fStartTransitionTime;
            QEB_ASSERT(fLength != 0.0f && "fCurrentTransitionTime != 0.0f");
            const float w = fLength == 0.0f ? 0.0f : (p.fEndTransitionTime - m_fTime) / fLength;
            if (w == 0.0f) {
              bRemove = true;
              break;
            }
            p.fStartTransitionTime = r.fEndTransitionTime - (r.fEndTransitionTime - m_fTime) / w;
            p.fEndTransitionTime = r.fEndTransitionTime;
            fLatest = r.fEndTransitionTime;
            break;
          }
          default:
            QebAssertFailed(__FILE__, __LINE__, "false");
            break;
        }
      }
      if (bRemove) {
        SetWeight(p.uClip, 0.0f);
        m_playingAnims.erase(m_playingAnims.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  // A blend with nothing left to blend against (every rival cut) has no
  // length: the clip starts at full weight.
  if (bRivals && fLatest > r.fStartTransitionTime) {
    r.SetState(ScheduledAnim::kBlendingIn);
    r.fEndTransitionTime = fLatest;
  } else {
    r.SetState(ScheduledAnim::kFull);
    r.fStartTransitionTime = r.fStartTime;
    r.fEndTransitionTime = r.fStartTime;
  }
  m_playingAnims.push_back(r);
  SetClipTiming(r);
}

// The order of the steps matters: ended clips leave before due ones start, rivals are settled
// before weights are computed, and step 5 rescales the weights that step 4 wrote.
HRESULT XAnimScheduler::Update() {
  QEB_ASSERT(m_pInstance != 0);
  if (!m_pInstance) return E_FAIL;
  // 1. Advance what plays.
  for (size_t i = 0; i < m_playingAnims.size();) {
    ScheduledAnim& p = m_playingAnims[i];
    const uint32_t uState = p.GetState();
    if (uState == ScheduledAnim::kBlendingOut && m_fTime >= p.fEndTransitionTime) {
      SetWeight(p.uClip, 0.0f);
      m_playingAnims.erase(m_playingAnims.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!p.HasManualWeight() && uState == ScheduledAnim::kBlendingIn && p.fEndTransitionTime <= m_fTime) {
      SetWeight(p.uClip, 1.0f);
      p.SetState(ScheduledAnim::kFull);
    }
    if (!p.Loops()) {
      // EvaluateClipEnd runs before the weight is zeroed, and just for a clip still blending in or
      // at full weight; one that is fading out simply ends.
      if (p.fEndTime <= m_fTime) {
        const uint32_t uNow = p.GetState();
        if (uNow == ScheduledAnim::kBlendingIn || uNow == ScheduledAnim::kFull ||
            uNow == ScheduledAnim::kFullToo)
          m_pInstance->EvaluateClipEnd(p.uClip);
        SetWeight(p.uClip, 0.0f);
        m_playingAnims.erase(m_playingAnims.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    } else {
      // Start 0, end 2 and time 7 give floor(5 / 2) + 1 = 3 periods, so the pass now runs from 6
      // to 8.
      const float fPeriod = p.fEndTime - p.fStartTime;
      if (fPeriod > 0.0f && p.fEndTime <= m_fTime) {
        // Whole periods at once, so that a long gap costs no more than a
        // short one.
        const float fPeriods = std::floor((m_fTime - p.fEndTime) / fPeriod) + 1.0f;
        p.fStartTime += fPeriods * fPeriod;
        p.fEndTime += fPeriods * fPeriod;
        while (p.fEndTime <= m_fTime) {
          p.fStartTime += fPeriod;
          p.fEndTime += fPeriod;
        }
      }
      SetClipTiming(p);
    }
    ++i;
  }
  // 2. Start what is due.
  for (size_t i = 0; i < m_queuedAnims.size();) {
    if (m_queuedAnims[i].fStartTime <= m_fTime) {
      const ScheduledAnim anim = m_queuedAnims[i];
      m_queuedAnims.erase(m_queuedAnims.begin() + static_cast<std::ptrdiff_t>(i));
      StartNow(anim);
    } else {
      ++i;
    }
  }
  // 3. A blend-in whose rivals do not all share attributes with each other
  // cannot fade them out against one weight: they are cut.
  for (size_t i = 0; i < m_playingAnims.size(); ++i) {
    ScheduledAnim& r = m_playingAnims[i];
    if (r.GetState() != ScheduledAnim::kBlendingIn) continue;
    m_Rivals.clear();
    for (size_t j = 0; j < m_playingAnims.size(); ++j)
      if (j != i && Conflict(r.uClip, m_playingAnims[j].uClip)) m_Rivals.push_back(j);
    if (m_Rivals.empty()) {
      r.SetState(ScheduledAnim::kFull);
      continue;
    }
    // Say the new clip animates attributes 0 and 1, one rival just 0 and another just 1. These two
    // do not compete, so a sum over both in step 5 would mix weights that do not meet on an
    // attribute.
    bool bPairwise = true;
    for (size_t a = 0; a < m_Rivals.size() && bPairwise; ++a)
      for (size_t b = a + 1; b < m_Rivals.size() && bPairwise; ++b)
        bPairwise = Conflict(m_playingAnims[m_Rivals[a]].uClip, m_playingAnims[m_Rivals[b]].uClip);
    if (bPairwise) continue;
    // The indices ascend, so erasing from the back keeps the remaining ones valid.
    for (size_t k = m_Rivals.size(); k-- > 0;) {
      SetWeight(m_playingAnims[m_Rivals[k]].uClip, 0.0f);
      m_playingAnims.erase(m_playingAnims.begin() + static_cast<std::ptrdiff_t>(m_Rivals[k]));
    }
    // The loop's increment wraps this to 0. r is no longer usable after the erasures. A cut
    // removes at least two records, so the restarts come to an end.
    i = static_cast<size_t>(-1);  // the walk restarts at the first record
  }
  // 4. Weights from the transitions.
  for (ScheduledAnim& p : m_playingAnims) {
    if (p.HasManualWeight()) continue;
    const uint32_t uState = p.GetState();
    const float fLength = p.fEndTransitionTime - p.fStartTransitionTime;
    float w = 0.0f;
    if (uState == ScheduledAnim::kBlendingIn || uState == ScheduledAnim::kBlendingOut) {
      QEB_ASSERT(p.fEndTransitionTime != p.fStartTransitionTime);
      if (fLength != 0.0f)
        w = uState == ScheduledAnim::kBlendingIn ? (m_fTime - p.fStartTransitionTime) / fLength
                                                 : (p.fEndTransitionTime - m_fTime) / fLength;
      else
        w = uState == ScheduledAnim::kBlendingIn ? 1.0f : 0.0f;
    } else if (uState == ScheduledAnim::kFull || uState == ScheduledAnim::kFullToo) {
      w = 1.0f;
    }
    QEB_ASSERT(w <= 1.0f);
    QEB_ASSERT(w >= 0.0f);
    SetWeight(p.uClip, std::clamp(w, 0.0f, 1.0f));
  }
  // 5. The rivals of each blend-in share what it leaves.
  for (const ScheduledAnim& r : m_playingAnims) {
    if (r.GetState() != ScheduledAnim::kBlendingIn) continue;
    float fSum = 0.0f;
    for (ScheduledAnim& p : m_playingAnims) {
      if (&p == &r || !Conflict(r.uClip, p.uClip)) continue;
      QEB_ASSERT(p.GetState() == ScheduledAnim::kBlendingOut);
      p.SetState(ScheduledAnim::kBlendingOut);
      fSum += m_pInstance->GetClipState(p.uClip)->fWeight;
    }
    if (fSum == 0.0f) continue;
    // Scaling keeps the rivals' proportions. With the new clip at 0.25 and two rivals at 0.5 each,
    // 0.75 / 1 x 0.5 leaves each rival at 0.375.
    const float fLeft = 1.0f - m_pInstance->GetClipState(r.uClip)->fWeight;
    for (ScheduledAnim& p : m_playingAnims) {
      if (&p == &r || !Conflict(r.uClip, p.uClip)) continue;
      SetWeight(p.uClip, fLeft / fSum * m_pInstance->GetClipState(p.uClip)->fWeight);
    }
  }
  // 6. Pose.
  m_pInstance->SetTime(m_fTime);
  return m_pInstance->Evaluate();
}

// The search stops at the first looping record and returns false, with the time to the latest end
// seen up to then. Starting from the present time keeps the result from going negative.
bool XAnimScheduler::GetTimeToEnd(float* pfTime) {
  float t = m_fTime;
  for (const std::vector<ScheduledAnim>* pList : {&m_playingAnims, &m_queuedAnims}) {
    for (const ScheduledAnim& a : *pList) {
      t = std::max(t, a.fEndTime);
      if (a.Loops()) {
        *pfTime = t - m_fTime;
        return false;
      }
    }
  }
  *pfTime = t - m_fTime;
  return true;
}

// The pointer goes into a vector, so it holds only until Play, Update or Stop changes the lists.
ScheduledAnim* XAnimScheduler::FindAnim(int32_t iId) {
  if (iId < 0) return nullptr;
  const uint32_t uId = static_cast<uint32_t>(iId);
  for (ScheduledAnim& a : m_playingAnims)
    if (a.GetId() == uId) return &a;
  for (ScheduledAnim& a : m_queuedAnims)
    if (a.GetId() == uId) return &a;
  return nullptr;
}

bool XAnimScheduler::IsPlaying(int32_t iId) {
  if (iId < 0) return false;
  for (const ScheduledAnim& a : m_playingAnims)
    if (a.GetId() == static_cast<uint32_t>(iId)) return true;
  return false;
}

// An unknown id, such as that of an ended animation, gives 0 and true. A looping one gives false
// and the time left in its present pass.
bool XAnimScheduler::GetTimeRemaining(int32_t iId, float* pfTime) {
  const ScheduledAnim* p = FindAnim(iId);
  if (!p) {
    *pfTime = 0.0f;
    return true;
  }
  *pfTime = std::max(m_fTime, p->fEndTime) - m_fTime;
  return !p->Loops();
}

// Clearing the flag lets the present pass run out; Update then ends the clip at its fEndTime.
bool XAnimScheduler::SetLooping(int32_t iId, bool bLoop) {
  ScheduledAnim* p = FindAnim(iId);
  if (!p) return false;
  p->uOptions = bLoop ? (p->uOptions | ScheduledAnim::kLoop) : (p->uOptions & ~ScheduledAnim::kLoop);
  return true;
}

// True means that one animation was found by id and removed; the two group requests return false.
// A blend-in left without rivals is raised to full weight by the next Update.
bool XAnimScheduler::Stop(int32_t iId) {
  if (iId == kStopAll) {
    m_playingAnims.clear();
    m_queuedAnims.clear();
    ZeroAllWeights();
    return false;
  }
  if (iId == kStopQueued) {
    m_queuedAnims.clear();
    return false;
  }
  if (iId < 0) return false;
  for (std::vector<ScheduledAnim>* pList : {&m_playingAnims, &m_queuedAnims}) {
    for (auto it = pList->begin(); it != pList->end(); ++it) {
      if (it->GetId() != static_cast<uint32_t>(iId)) continue;
      SetWeight(it->uClip, 0.0f);
      pList->erase(it);
      return true;
    }
  }
  return false;
}
