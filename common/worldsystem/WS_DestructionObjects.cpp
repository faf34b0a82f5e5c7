/*
 * Turns damage records into snapshot bytes and back. The writing overloads append a record's
 * fields to a WS_DMStateWriter, whose buffer can gather many records; the StreamWriter overloads
 * wrap one around a single record and flush it. SerialiseIn reads the same fields in the same
 * order into a local record, checks them, and assigns *this last, so a refused stream leaves the
 * record as it was. Field order and widths must change in both directions together, and with the
 * encoded sizes in the header.
 */
#include "common/worldsystem/WS_DestructionObjects.h"

#include <cstring>

#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector4.h"

namespace WS_DestructionObjectsIO {

void PutU32(WS_DMStateWriter& w, uint32_t u) { w.Scalar(&u, 4); }
void PutF32(WS_DMStateWriter& w, float f) { w.Scalar(&f, 4); }
void PutU8(WS_DMStateWriter& w, uint8_t u) { w.Scalar(&u, 1); }
// Goes out in memory order: unlike the scalars above, a raw block is not byte-reversed for a
// swapping stream.
void PutRaw(WS_DMStateWriter& w, const void* p, uint32_t n) { w.Raw(p, n); }
bool GetU32(StreamReader& r, uint32_t& u) { return SUCCEEDED(r.ReadScalar(&u, 4)); }
bool GetF32(StreamReader& r, float& f) { return SUCCEEDED(r.ReadScalar(&f, 4)); }
bool GetU8(StreamReader& r, uint8_t& u) { return SUCCEEDED(r.ReadScalar(&u, 1)); }
bool GetRaw(StreamReader& r, void* p, uint32_t n) { return SUCCEEDED(r.ReadBytes(p, n)); }

// Kind, time and id: the head every record starts with.
void PutHead(WS_DMStateWriter& w, WS_DMKind eKind, float fTime, uint32_t uID) {
  PutU32(w, eKind);
  PutF32(w, fTime);
  PutU32(w, uID);
}

template <typename Record>
bool WriteAlone(const Record& record, StreamWriter& writer) {
  // The buffer lives only in this call, and nothing writes it out on destruction, so the result
  // must come from Flush.
  WS_DMStateWriter out(writer);
  record.SerialiseOut(out);
  return out.Flush();
}
// A wrong kind is reported and refused: the caller drops the whole stream.
bool GetHead(StreamReader& r, WS_DMKind eExpected, const char* pszAssert, float& fTime, uint32_t& uID) {
  uint32_t uKind = 0;
  if (!GetU32(r, uKind)) return false;
  if (uKind != eExpected) {
    QebAssertFailed(__FILE__, __LINE__, pszAssert);
    return false;
  }
  return GetF32(r, fTime) && GetU32(r, uID);
}

// A restored place or extent: finite and inside the bound, so that the
// raster work a record can cause stays that of a real one.
bool IsWithin(float f, float fBound) { return f >= -fBound && f <= fBound; }

}  // namespace WS_DestructionObjectsIO

using namespace WS_DestructionObjectsIO;

WS_DMStateWriter::WS_DMStateWriter(StreamWriter& writer) : m_Writer(writer), m_bSwap(writer.IsSwapping()) {}

void WS_DMStateWriter::Scalar(const void* pValue, uint32_t uSize) {
  // At most 8 bytes come in, so they fit after a flush: with 4094 used, a 4-byte value would end
  // at 4098, so the buffer is emptied and the value starts at 0.
  if (m_uUsed + uSize > kBufferBytes) Flush();
  const auto* p = static_cast<const uint8_t*>(pValue);
  uint8_t* pOut = m_aBuffer + m_uUsed;
  if (m_bSwap)
    for (uint32_t i = 0; i < uSize; ++i) pOut[i] = p[uSize - 1 - i];
  else
    std::memcpy(pOut, p, uSize);
  m_uUsed += uSize;
}

void WS_DMStateWriter::Raw(const void* pBytes, uint32_t uCount) {
  // Flushing first keeps the stream in call order, since a block larger than the buffer goes
  // straight to the writer. One of exactly 4096 bytes still fits the emptied buffer.
  if (m_uUsed + uCount > kBufferBytes) Flush();
  if (uCount > kBufferBytes) {
    m_bOk = m_bOk && SUCCEEDED(m_Writer.WriteBytes(pBytes, uCount));
    return;
  }
  std::memcpy(m_aBuffer + m_uUsed, pBytes, uCount);
  m_uUsed += uCount;
}

bool WS_DMStateWriter::Flush() {
  // After one failed write no other is tried, and the failure stays in m_bOk. The buffer is
  // emptied even then, so later calls cannot run past its end.
  if (m_uUsed != 0) m_bOk = m_bOk && SUCCEEDED(m_Writer.WriteBytes(m_aBuffer, m_uUsed));
  m_uUsed = 0;
  return m_bOk;
}

bool WS_DMExplosionBlast::SerialiseOut(StreamWriter& w) const { return WriteAlone(*this, w); }

void WS_DMExplosionBlast::SerialiseOut(WS_DMStateWriter& w) const {
  // Packed so that the three floats go out as one 12-byte block: 12 for the head, 1, 12 and three
  // times 4 make the 37 of kEncodedSize.
  const float aPos[3] = {x, y, z};
  PutHead(w, WS_DMKind_Blast, time, id);
  PutU8(w, submitted);
  PutRaw(w, aPos, 12);
  PutF32(w, size);
  PutF32(w, angle);
  PutF32(w, cutOut);
}

bool WS_DMExplosionBlast::SerialiseIn(StreamReader& r) {
  WS_DMExplosionBlast in;
  float aPos[3];
  if (!GetHead(r, WS_DMKind_Blast, "eType == XDamageGeomSet::ExplosionTypes::eBlast", in.time, in.id) ||
      !GetU8(r, in.submitted) || !GetRaw(r, aPos, 12) || !GetF32(r, in.size) || !GetF32(r, in.angle) ||
      !GetF32(r, in.cutOut))
    return false;
  in.x = aPos[0];
  in.y = aPos[1];
  in.z = aPos[2];
  // NaN fails both comparisons in IsWithin and an infinity lies outside any bound, so neither
  // reaches the record.
  if (!IsWithin(in.x, kPlaceBound) || !IsWithin(in.y, kPlaceBound) || !IsWithin(in.z, kPlaceBound) ||
      !IsWithin(in.size, kPlaceBound) || !IsWithin(in.angle, kPlaceBound) ||
      !IsWithin(in.cutOut, kPlaceBound) || !IsWithin(in.time, kTimeBound))
    return false;
  *this = in;
  return true;
}

bool WS_DMExplosionOMG::SerialiseOut(StreamWriter& w) const { return WriteAlone(*this, w); }

void WS_DMExplosionOMG::SerialiseOut(WS_DMStateWriter& w) const {
  const float aSize[2] = {desc.width, desc.height};
  const float aPos[3] = {desc.x, desc.y, desc.z};
  PutHead(w, WS_DMKind_Omg, time, id);
  PutU8(w, submitted);
  PutF32(w, desc.angle);
  PutRaw(w, aSize, 8);
  PutRaw(w, aPos, 12);
  PutU32(w, desc.count);
  // Keeps the loop inside the fixed occluder array. Each turn writes 4 + 12 + 8 = 24 bytes, the
  // header's kOccluderEncodedSize.
  const uint32_t uCount = desc.count < WS_DMOmgDesc::kMaxOccluders ? desc.count : WS_DMOmgDesc::kMaxOccluders;
  for (uint32_t i = 0; i < uCount; ++i) {
    const WS_DMOccluder& o = desc.occluders[i];
    const float aOPos[3] = {o.x, o.y, o.z};
    const float aOSize[2] = {o.width, o.height};
    PutF32(w, o.angle);
    PutRaw(w, aOPos, 12);
    PutRaw(w, aOSize, 8);
  }
}

bool WS_DMExplosionOMG::SerialiseIn(StreamReader& r) {
  WS_DMExplosionOMG in;  // every occluder zero
  float aSize[2], aPos[3];
  if (!GetHead(r, WS_DMKind_Omg, "eType == XDamageGeomSet::ExplosionTypes::eOmg", in.time, in.id) ||
      !GetU8(r, in.submitted) || !GetF32(r, in.desc.angle) || !GetRaw(r, aSize, 8) || !GetRaw(r, aPos, 12) ||
      !GetU32(r, in.desc.count))
    return false;
  // Must come before the loop, which uses the count to index a fixed array; a count equal to the
  // limit is accepted.
  if (in.desc.count > WS_DMOmgDesc::kMaxOccluders) return false;
  in.desc.width = aSize[0];
  in.desc.height = aSize[1];
  in.desc.x = aPos[0];
  in.desc.y = aPos[1];
  in.desc.z = aPos[2];
  if (!IsWithin(in.desc.width, kPlaceBound) || !IsWithin(in.desc.height, kPlaceBound) ||
      !IsWithin(in.desc.x, kPlaceBound) || !IsWithin(in.desc.y, kPlaceBound) ||
      !IsWithin(in.desc.z, kPlaceBound) || !IsWithin(in.desc.angle, kPlaceBound) ||
      !IsWithin(in.time, kTimeBound))
    return false;
  // Entries from count on keep their zeros, and the final assignment copies them too, so no
  // occluder of the record's former contents survives.
  for (uint32_t i = 0; i < in.desc.count; ++i) {
    WS_DMOccluder& o = in.desc.occluders[i];
    float aOPos[3], aOSize[2];
    if (!GetF32(r, o.angle) || !GetRaw(r, aOPos, 12) || !GetRaw(r, aOSize, 8)) return false;
    o.x = aOPos[0];
    o.y = aOPos[1];
    o.z = aOPos[2];
    o.width = aOSize[0];
    o.height = aOSize[1];
    if (!IsWithin(o.angle, kPlaceBound) || !IsWithin(o.x, kPlaceBound) || !IsWithin(o.y, kPlaceBound) ||
        !IsWithin(o.z, kPlaceBound) || !IsWithin(o.width, kPlaceBound) || !IsWithin(o.height, kPlaceBound))
      return false;
  }
  *this = in;
  return true;
}

bool WS_DMGirder::SerialiseOut(StreamWriter& w) const { return WriteAlone(*this, w); }

void WS_DMGirder::SerialiseOut(WS_DMStateWriter& w) const {
  // The two reserved words carry nothing; no reader uses them.
  PutHead(w, WS_DMKind_Girder, time, id);
  PutU32(w, 0);
  PutU32(w, 0);
  PutU8(w, submitted);
  // The description goes out as it lies in memory, so the layout of WS_DMGirderDesc is part of the
  // format: 12 + 8 + 1 + 52 = 73 bytes.
  PutRaw(w, &desc, sizeof(desc));
}

bool WS_DMGirder::SerialiseIn(StreamReader& r) {
  WS_DMGirder in;
  // Both reserved words land here and are ignored; they still have to be read so that the stream
  // stands at the submitted byte.
  uint32_t uReserved = 0;
  if (!GetHead(r, WS_DMKind_Girder, "eType == XDamageGeomSet::ExplosionTypes::eGirder", in.time, in.id) ||
      !GetU32(r, uReserved) || !GetU32(r, uReserved) || !GetU8(r, in.submitted) ||
      !GetRaw(r, &in.desc, sizeof(in.desc)))
    return false;
  // A girder is painted pixel by pixel over its box: one longer than any the
  // girder tool makes is a damaged record.
  const WS_DMGirderDesc& d = in.desc;
  if (!IsWithin(d.x, kPlaceBound) || !IsWithin(d.y, kPlaceBound) || !IsWithin(d.z, kPlaceBound) ||
      !IsWithin(d.width, kGirderExtentBound) || !IsWithin(d.height, kGirderExtentBound) ||
      !IsWithin(d.angle, kPlaceBound) || !IsWithin(in.time, kTimeBound))
    return false;
  *this = in;
  return true;
}

void GetOrientedRectCorners(float x0, float y0, float fWidth, float fHeight, const XMatrix4f& t,
                            XVector4f aCorners[4]) {
  // The height runs towards negative y, and the corners go row by row, not around the edge. With
  // no rotation, a translation of (100, 50), width 10, height 4 and a zero offset, they are (100,
  // 50), (110, 50), (100, 46) and (110, 46).
  const float aUV[4][2] = {{0.0f, 0.0f}, {fWidth, 0.0f}, {0.0f, -fHeight}, {fWidth, -fHeight}};
  for (int i = 0; i < 4; ++i) {
    const float u = aUV[i][0], v = aUV[i][1];
    // The matrix's third row is left out because the rectangle's own z is 0. The offset x0 is
    // added after the transform, so it is neither rotated nor scaled.
    aCorners[i].x = u * t.m11 + v * t.m21 + t.m41 + x0;
    aCorners[i].y = u * t.m12 + v * t.m22 + t.m42 + y0;
    aCorners[i].z = u * t.m13 + v * t.m23 + t.m43;
    aCorners[i].w = u * t.m14 + v * t.m24 + t.m44;
  }
}
