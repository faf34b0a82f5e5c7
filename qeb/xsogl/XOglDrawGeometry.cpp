// The OpenGL draw action's handlers for programmable geometry (index sets,
// geometry sets and their vertex data), render states, the program
// framework (shapes, shader instances and prototypes, program stages and
// references, texture references) and uniforms.
#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"

namespace {

// Indexed by the engine's compare function number, so the order of the entries is the mapping
// itself: number 1 gives less, number 3 less-or-equal. The depth and stencil handlers both read it
// through XOglLookup, which answers numbers outside 0 to 7 with a fallback.
constexpr uint32_t kCompareTable[8] = {XGL_NEVER,   XGL_LESS,     XGL_EQUAL,  XGL_LEQUAL,
                                       XGL_GREATER, XGL_NOTEQUAL, XGL_GEQUAL, XGL_ALWAYS};
// Indexed by the engine's stencil operation number. The two wrapping operations sit at 6 and 7,
// apart from the clamping ones at 3 and 4, so an entry cannot be moved without changing what
// stored stencil states do.
constexpr uint32_t kStencilOpTable[8] = {XGL_KEEP, XGL_ZERO,   XGL_REPLACE,   XGL_INCR,
                                         XGL_DECR, XGL_INVERT, XGL_INCR_WRAP, XGL_DECR_WRAP};
// Indexed by the engine's blend factor number, for instance 6 for source alpha and 7 for one minus
// it. The minus-one factor is not an OpenGL factor: XOglBlendMode expresses it through a
// subtracting blend equation instead.
constexpr uint32_t kBlendTable[11] = {XGL_ZERO,
                                      XGL_ONE,
                                      XGL_DST_COLOR,
                                      XGL_ONE_MINUS_DST_COLOR,
                                      XGL_SRC_COLOR,
                                      XGL_ONE_MINUS_SRC_COLOR,
                                      XGL_SRC_ALPHA,
                                      XGL_ONE_MINUS_SRC_ALPHA,
                                      XGL_DST_ALPHA,
                                      XGL_ONE_MINUS_DST_ALPHA,
                                      XGL_SRC_ALPHA_SATURATE};
// Fill mode 0 has no OpenGL mode: it is drawn filled.
constexpr uint32_t kFillTable[4] = {XGL_FILL, XGL_POINT, XGL_LINE, XGL_FILL};
// Cull faces by 3 x (shadow compare) + mode; 0 switches culling off.
constexpr uint32_t kCullTable[6] = {0, XGL_FRONT, XGL_BACK, 0, XGL_BACK, XGL_FRONT};

// The table's length is deduced from its type, so the bound follows when entries are added. The
// sign is tested before the cast to an unsigned type. With the four-entry fill table, index 2
// gives XGL_LINE, while -1 and 4 both give the fallback.
template <size_t N>
uint32_t XOglLookup(const uint32_t (&table)[N], int32_t iIndex, uint32_t uFallback) {
  return iIndex >= 0 && static_cast<size_t>(iIndex) < N ? table[iIndex] : uFallback;
}

// Hands a new buffer name to the context's resource manager under the container it was made for.
// Without a context or a manager the name is simply not recorded, and the caller goes on using the
// buffer.
void XOglRegisterBuffer(XOglDrawAction* d, XContainer* pOwner, uint32_t uName) {
  XOglContext* pContext = d->GetOglContext();
  if (XOglApiResourceManager* pManager = pContext ? pContext->GetApiResourceManager() : nullptr)
    pManager->AddNamed(pOwner, uName);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

HRESULT XOglFullScreenQuad(XActionBase* a, XContainer*) { return XOglDrawOf(a)->DrawFullScreenQuadGeometry(); }

// Makes the set's indices ready for a draw call and leaves the result in the action:
// m_uIndexCount, m_pIndexPointer and, when there is something to draw, m_uIndexType. The geometry
// set handlers visit it with their vertex array bound, because the element buffer bound here
// becomes part of that vertex array.
HRESULT XOglIndexSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XIndexSet*>(p);
  XGLWindows* gl = Gl();
  // The runtime words live in the set itself and record whether a buffer exists, how many indices
  // it was made for and whether its owner asked for a new size.
  uint32_t* w = pSet->m_aRuntime;
  const uint32_t uCount = pSet->m_Index ? pSet->m_Index->GetElementCount() : 0;
  const void* pIndices = pSet->m_Index ? pSet->m_Index->GetElements() : nullptr;
  const bool bBuffers = XOglBuffersInUse();
  // First upload. An empty set gets no buffer and stays in the not-uploaded state, so it is looked
  // at again on the next visit.
  if (!w[XIndexArray::kRuntimeUploaded] && bBuffers && uCount > 0) {
    d->m_uIndexCount = uCount;
    uint32_t uName = 0;
    gl->GenBuffers(1, &uName);
    XOglRegisterBuffer(d, pSet, uName);
    w[XIndexArray::kRuntimeUploadedCount] = uCount;
    gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, uName);
    // Indices are 16 bits wide, hence two bytes each: 300 indices take 600 bytes. The same factor
    // appears in the copy below and in the fan offsets of XOglPlainGeoSet.
    gl->BufferData(XGL_ELEMENT_ARRAY_BUFFER, static_cast<intptr_t>(uCount) * 2, pIndices, XGL_STATIC_DRAW);
    pSet->m_IndexAPIHandle = uName;
    w[XIndexArray::kRuntimeUploaded] = 1;
    pSet->ClearChanged();
  } else if (w[XIndexArray::kRuntimeUploaded] && pSet->IsChanged() && bBuffers) {
    // A count that differs from the buffer's makes the buffer anew, with or
    // without the owner's resize mark: the mapped copy only fits the count
    // the buffer was made for.
    if (w[XIndexArray::kRuntimeResize] || uCount != w[XIndexArray::kRuntimeUploadedCount]) {
      // The old name is deleted before the new one is generated, and both the stored handle and
      // the stored count are then replaced, so the bind at the end of the handler uses the new
      // buffer.
      const uint32_t uOld = pSet->m_IndexAPIHandle;
      gl->DeleteBuffers(1, &uOld);
      uint32_t uName = 0;
      gl->GenBuffers(1, &uName);
      XOglRegisterBuffer(d, pSet, uName);
      gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, uName);
      gl->BufferData(XGL_ELEMENT_ARRAY_BUFFER, static_cast<intptr_t>(uCount) * 2, pIndices, XGL_STATIC_DRAW);
      pSet->m_IndexAPIHandle = uName;
      w[XIndexArray::kRuntimeUploadedCount] = uCount;
      w[XIndexArray::kRuntimeResize] = 0;
    } else {
      gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, pSet->m_IndexAPIHandle);
      // The count is unchanged here, so the buffer's storage has the right size and is overwritten
      // in place. The handle stays the same, which leaves vertex arrays that refer to it valid.
      void* pMapped = gl->MapBuffer(XGL_ELEMENT_ARRAY_BUFFER, XGL_WRITE_ONLY);
      if (!pMapped) {
        QEB_ASSERT(false && "Cannot Allocate Memory for Index Buffer");
      } else {
        if (pIndices && uCount) std::memcpy(pMapped, pIndices, static_cast<size_t>(uCount) * 2);
        gl->UnmapBuffer(XGL_ELEMENT_ARRAY_BUFFER);
      }
    }
    pSet->ClearChanged();
  }
  if (w[XIndexArray::kRuntimeUploaded] && bBuffers) {
    // Repeated on every visit, also when nothing was uploaded: the caller's vertex array may be
    // new and must pick up this element buffer.
    gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, pSet->m_IndexAPIHandle);
    // With an element buffer bound, OpenGL reads the pointer as a byte offset into it, so null
    // means the first index.
    d->m_pIndexPointer = nullptr;
    d->m_uIndexCount = w[XIndexArray::kRuntimeUploadedCount];
  } else {
    // No buffer holds the indices: the draw call is given their address in memory. An empty set
    // leaves a count of 0, which the callers use to skip their draw calls.
    d->m_uIndexCount = uCount;
    if (uCount == 0) {
      d->m_pIndexPointer = nullptr;
      return 0;
    }
    d->m_pIndexPointer = pIndices;
  }
  d->m_uIndexType = XGL_UNSIGNED_SHORT;
  return 0;
}

// One vertex data set's place in the interleaved vertex.
struct XOglStream {
  // Null marks a missing entry of the list. It is kept so that a stream's position still equals
  // its set's position in the list.
  XPsVertexDataSet* pSet;
  uint32_t uSourceSize;  // bytes of one element as stored
  // Differs from the stored size for byte data shorter than four bytes, which is padded in the
  // buffer.
  uint32_t uSlotSize;    // bytes it takes in the interleaved vertex
  uint32_t uCount;       // elements held
  // Byte position within one interleaved vertex, the sum of the slots of the sets before it.
  uint32_t uOffset;
};

// The layout of the interleaved vertex; false when a set is missing.
bool XOglLayout(QebArray* pSets, std::vector<XOglStream>& streams, uint32_t* puStride, uint32_t* puVertices) {
  streams.clear();
  uint32_t uStride = 0;
  uint32_t uVertices = 0;
  bool bComplete = true;
  for (uint32_t i = 0; i < XSListCount(pSets); ++i) {
    auto* pSet = static_cast<XPsVertexDataSet*>(XSListEntry(pSets, i));
    if (!pSet) {
      bComplete = false;
      // The placeholder takes no room in the vertex but keeps the numbering: XOglPsGeoSet pairs
      // stream i with attribute location i, so dropping the entry would shift the locations of the
      // sets behind it.
      streams.push_back({nullptr, 0, 0, 0, uStride});
      continue;
    }
    // The clamp turns a negative or very large dimension into 0 to 16 before it becomes unsigned.
    // A size of 0 also yields a count of 0 below, avoiding a division by zero.
    const uint32_t uComponents = static_cast<uint32_t>(std::clamp(pSet->m_Dimensions, 0, 16));
    const uint32_t uSize =
        uComponents * XOglDrawAction::GetComponentSize(static_cast<uint32_t>(pSet->m_Format));
    // Short byte elements are widened to four bytes, which keeps the data after them on a
    // four-byte boundary. With four-byte floats, a set of three floats followed by one of three
    // unsigned bytes takes slots of 12 and 4, a stride of 16, with the bytes at offset 12.
    uint32_t uSlot = uSize;
    if ((pSet->m_Format == static_cast<int32_t>(XGL_BYTE) ||
         pSet->m_Format == static_cast<int32_t>(XGL_UNSIGNED_BYTE)) &&
        uSize < 4)
      uSlot = 4;
    // The data array counts bytes, not vertices: 120 bytes of 12-byte elements make 10 vertices. A
    // remainder shorter than one element is ignored.
    const uint32_t uBytes = pSet->m_Data ? pSet->m_Data->GetElementCount() : 0;
    const uint32_t uCount = uSize ? uBytes / uSize : 0;
    streams.push_back({pSet, uSize, uSlot, uCount, uStride});
    uStride += uSlot;
    // The longest set decides the vertex count. The shorter ones are filled up with zeros by
    // XOglInterleave.
    uVertices = std::max(uVertices, uCount);
  }
  *puStride = uStride;
  *puVertices = uVertices;
  return bComplete;
}

// Interleaves the sets into the work buffer; 0 when the result would not
// fit it (reported; nothing is written).
uint32_t XOglInterleave(const std::vector<XOglStream>& streams, uint32_t uStride, uint32_t uVertices,
                        const char* pszReport) {
  XGLWindows* gl = Gl();
  uint8_t* pWork = gl->GetWorkBuffer();
  // The product is formed in 64 bits so that a large stride times a large count cannot wrap round
  // and pass the size test. A result exactly as large as the work buffer is refused too.
  const uint64_t uSize = static_cast<uint64_t>(uStride) * uVertices;
  if (!pWork || uSize >= gl->GetWorkBufferMaxSize()) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszReport);
    return 0;
  }
  gl->NoteInterleavedSize(static_cast<uint32_t>(uSize));
  // Clearing first gives the padding bytes, and the vertices a shorter set does not reach, the
  // value zero instead of remains of the set interleaved before.
  std::memset(pWork, 0, static_cast<size_t>(uSize));
  for (const XOglStream& s : streams) {
    if (!s.pSet || s.uSourceSize == 0) continue;
    const uint8_t* pSource = s.pSet->m_Data->GetElements();
    // Copies element k to offset + k x stride. With a stride of 16 and an offset of 12, element 2
    // lands at byte 44. The count of a stream cannot exceed the vertex count, since XOglLayout
    // took the maximum.
    for (uint32_t k = 0; k < s.uCount; ++k)
      std::memcpy(pWork + s.uOffset + static_cast<size_t>(k) * uStride,
                  pSource + static_cast<size_t>(k) * s.uSourceSize, s.uSourceSize);
  }
  // Also 0, without a report, when there is no stride or no vertex. Callers treat 0 as nothing to
  // upload.
  return static_cast<uint32_t>(uSize);
}

// Draws a programmable set in four steps: bind its vertex array, find the attribute locations,
// make or refresh the interleaved buffer, then issue the draw call. The shader must have been
// applied before, since the locations belong to the program in use. In the back-end block, word 0
// is the buffer, word 1 the stride, word 2 the size in bytes and uByte the uploaded mark.
HRESULT XOglPsGeoSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XPsGeoSet*>(p);
  XGLWindows* gl = Gl();
  XGeometry::BackEndBlock& be = pSet->m_BackEnd;  // vertex array, buffer, stride, size, uploaded
  const bool bBuffers = XOglBuffersInUse();
  bool bNewArray = false;
  // A handle of -1 means that no vertex array was made yet. A new one knows no attribute pointers,
  // so bNewArray forces them to be set further down.
  if (be.iApiHandle == -1) {
    uint32_t uArray = 0;
    gl->GenVertexArrays(1, &uArray);
    be.iApiHandle = static_cast<int32_t>(uArray);
    bNewArray = true;
  }
  gl->BindVertexArray(static_cast<uint32_t>(be.iApiHandle));

  const uint32_t uSetCount = XSListCount(pSet->m_VertexData);
  XPsShape* pShape = d->m_pCurrentShape;
  static std::vector<int32_t> s_Locations;  // for a set drawn outside a shape
  int32_t* pLocations = nullptr;
  if (pShape) {
    // Locations are asked for once and then kept on the shape. They are stored as raw bytes, four
    // to a location, so four vertex sets need an element count of 16. A count that does not match
    // the set makes the list anew.
    if (!pShape->m_GeometryParameterHandlesValid || !pShape->m_GeometryParameterHandles ||
        pShape->m_GeometryParameterHandles->GetElementCount() != uSetCount * 4) {
      auto* pOut = reinterpret_cast<int32_t*>(
          XMFImpl::Resize(&pShape->m_GeometryParameterHandles, uSetCount * 4, 1, XMFImpl::kDiscard));
      for (uint32_t i = 0; i < uSetCount; ++i) {
        auto* pData = static_cast<XPsVertexDataSet*>(XSListEntry(pSet->m_VertexData, i));
        // Stays -1 for a missing set, for a name too long to be an attribute and for an attribute
        // the program does not have. Such a stream is skipped when the pointers are set.
        int32_t iLocation = -1;
        if (pData) {
          char szName[257] = {};
          if (XOglAttributeName(pData->m_PsParameterName.c_str(), szName))
            iLocation = d->GetAttributeLocation(szName);
        }
        std::memcpy(pOut + i, &iLocation, 4);
      }
      pShape->m_GeometryParameterHandlesValid = 1;
    }
    pLocations = reinterpret_cast<int32_t*>(pShape->m_GeometryParameterHandles->GetElements());
  } else {
    s_Locations.assign(uSetCount, -1);
    for (uint32_t i = 0; i < uSetCount; ++i)
      if (auto* pData = static_cast<XPsVertexDataSet*>(XSListEntry(pSet->m_VertexData, i)))
        s_Locations[i] = d->GetAttributeLocation(pData->m_PsParameterName.c_str());
    pLocations = s_Locations.data();
  }
  // Points into the shape's own array or into the static list, so it holds until that storage is
  // next resized or assigned.
  d->m_piAttributeLocations = pLocations;

  // Kept between draws (the render thread's only): a frame's sets reuse it.
  static std::vector<XOglStream> s_Streams;
  std::vector<XOglStream>& streams = s_Streams;
  uint32_t uStride = 0, uVertices = 0;
  XOglLayout(pSet->m_VertexData, streams, &uStride, &uVertices);
  bool bUploaded = be.uByte != 0;
  // The first upload is tried on each draw until it succeeds. If interleaving gives 0, the set
  // stays not uploaded and its attributes are pointed at the data sets' own memory below.
  if (!bUploaded && bBuffers) {
    const uint32_t uSize =
        XOglInterleave(streams, uStride, uVertices,
                       "pInterleavedData != NULL && totalBufferSize < zGL.GetWorkBufferMaxSize()");
    if (uSize > 0) {
      uint32_t uName = 0;
      gl->GenBuffers(1, &uName);
      XOglRegisterBuffer(d, pSet, uName);
      be.aWords[0] = uName;
      be.aWords[1] = uStride;
      be.aWords[2] = uSize;
      be.uByte = 1;
      bUploaded = true;
      pSet->ClearChanged();
      gl->BindBuffer(XGL_ARRAY_BUFFER, uName);
      // Copies out of the shared work buffer at once, so the next set may overwrite that buffer.
      gl->BufferData(XGL_ARRAY_BUFFER, uSize, gl->GetWorkBuffer(), XGL_STATIC_DRAW);
    }
  } else if (bUploaded && pSet->IsChanged() && bBuffers) {
    const uint32_t uSize =
        XOglInterleave(streams, uStride, uVertices,
                       "pInterleavedData != NULL && pSet->getBufferSize() < zGL.GetWorkBufferMaxSize()");
    if (uSize > 0) {
      be.aWords[1] = uStride;
      be.aWords[2] = uSize;
      // The buffer name is kept and its storage replaced, which also serves a changed size. There
      // is nothing new to register with the resource manager.
      gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
      gl->BufferData(XGL_ARRAY_BUFFER, uSize, gl->GetWorkBuffer(), XGL_STATIC_DRAW);
      bNewArray = true;  // the layout may have moved
    }
    // Cleared even when the new data did not fit. The earlier buffer contents then stay in use,
    // and the refusal is not reported again on each draw.
    pSet->ClearChanged();
  }

  // Client-memory data is not kept by a vertex array: its pointers are set
  // on every draw.
  if (bNewArray || !bUploaded) {
    // Setting an attribute pointer records the buffer bound at that moment in the vertex array, so
    // the bind has to come before the loop.
    if (bUploaded) gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
    for (uint32_t i = 0; i < streams.size(); ++i) {
      const XOglStream& s = streams[i];
      if (!s.pSet) {
        QEB_ASSERT(false && "dataSet");
        continue;
      }
      if (pLocations[i] == -1) continue;
      const auto uLocation = static_cast<uint32_t>(pLocations[i]);
      // From the buffer, the last argument is a byte offset and all attributes share the
      // interleaved stride. From memory, it is each set's own address, with stride 0 for tightly
      // packed elements. Normalising is off in both cases, so an unsigned byte of 255 reaches the
      // program as 255.0.
      if (bUploaded)
        gl->VertexAttribPointer(uLocation, s.pSet->m_Dimensions, static_cast<uint32_t>(s.pSet->m_Format), 0,
                                static_cast<int32_t>(uStride),
                                reinterpret_cast<const void*>(uintptr_t{s.uOffset}));
      else
        gl->VertexAttribPointer(uLocation, s.pSet->m_Dimensions, static_cast<uint32_t>(s.pSet->m_Format), 0,
                                0, s.pSet->m_Data->GetElements());
      gl->EnableVertexAttribArray(uLocation);
    }
  }

  const uint32_t n = pSet->m_PrimitiveCount;
  // The vertex array remembers its element buffer, so an index set that is uploaded and unchanged
  // need not be visited again and only its count is fetched. A new or relaid array, client memory
  // or changed indices call for the full visit to XOglIndexSet.
  if (pSet->m_IndexSet) {
    if (bNewArray || !bUploaded || !pSet->m_IndexSet->m_aRuntime[XIndexArray::kRuntimeUploaded] ||
        pSet->m_IndexSet->IsChanged())
      QebActionVisit(a, pSet->m_IndexSet);
    else
      d->m_uIndexCount = pSet->m_IndexSet->m_aRuntime[XIndexArray::kRuntimeUploadedCount];
    QEB_ASSERT(n != 0 && "Bad primitive count!");
    uint32_t uMode = XGL_TRIANGLES;
    // The index count follows from the primitive count. For 10 primitives, a triangle list needs
    // 30 indices, a strip 12 and quads 40. It is computed in 64 bits because 3 x n or 4 x n can
    // exceed 32.
    uint64_t uCount = 3ull * n;
    if (pSet->m_Type == kPsGeoType_IndexedTriangleStrip) {
      uMode = XGL_TRIANGLE_STRIP;
      uCount = n + 2ull;
    } else if (pSet->m_Type == kPsGeoType_Quads) {
      uMode = XGL_QUADS;
      uCount = 4ull * n;
    }
    // Never more indices than the set holds.
    uCount = std::min<uint64_t>(uCount, d->m_uIndexCount);
    if (n != 0 && uCount > 0) {
      gl->DrawElements(uMode, static_cast<int32_t>(uCount), d->m_uIndexType, d->m_pIndexPointer);
      // Counts triangles for the statistics: a strip or list primitive is one triangle, a quad is
      // two.
      d->AddTriangles(uMode == XGL_TRIANGLE_STRIP ? n : (uMode == XGL_QUADS ? 2 * n : n));
    }
  } else if (pSet->m_Type == kPsGeoType_Quads && n != 0) {
    // Without an index set, quads are the one type drawn, four consecutive vertices each and no
    // further than the longest data set reaches.
    gl->DrawArrays(XGL_QUADS, 0, static_cast<int32_t>(std::min<uint64_t>(4ull * n, uVertices)));
    d->AddTriangles(2 * n);
  }
  // Unbinding keeps later element buffer binds, such as another set's index upload, from changing
  // this set's vertex array.
  gl->BindVertexArray(0);
  return 0;
}

// ---------------------------------------------------------------------------
// Plain geometry sets
// ---------------------------------------------------------------------------

// A plain set keeps its positions, normals, colours and texture coordinates
// in sets of their own and names no program: it is drawn with the action's
// plain program, from one buffer of its vertices interleaved (position,
// normal, colour, texture coordinate), made on its first draw and again
// when the set changes. Its back-end block holds the vertex array, the
// buffer, the stride, the vertex count and the program the array's
// pointers were set for.
struct XOglPlainStream {
  // Compared by address with the first entry of kXOglPlainAttributes to recognise the positions,
  // so it must point into that array and not to an equal string elsewhere.
  const char* pszAttribute;
  int32_t iComponents;
  uint32_t uType;
  // Set for byte colours: OpenGL then maps 0 to 255 onto 0.0 to 1.0, the range the float colours
  // use directly.
  uint8_t bNormalised;
  const uint8_t* pData = nullptr;
  uint32_t uBytes = 0;  // of one vertex's element
  uint32_t uCount = 0;  // elements held
  uint32_t uOffset = 0;
  bool bRepeated = false;  // one element for every vertex
  uint32_t uSourceStride = 0;  // bytes from one vertex's element to the next; 0: uBytes
};

// The attribute names of the plain program, in the interleaved order, then
// the skinned program's two.
constexpr const char* kXOglPlainAttributes[6] = {"INvertPosition", "INvertNormal",  "INvertColour",
                                                 "INvertTexCoord", "INvertBones", "INvertWeights"};

// The palette weights of a set a skinned shape draws: one to four a vertex,
// each with its bone's number in the shape's list; null otherwise.
XPaletteWeightSet* XOglSkinWeights(XGeoSet* pSet) {
  // The set is given up as unskinned when its weights are of another class, when it has more than
  // the four influences the vertex layout has room for, or when either array is missing.
  XContainer* pWeights = pSet->m_pWeightSet;
  if (!pWeights || !pWeights->GetClass()->IsKindOf(&XPaletteWeightSet::c_class)) return nullptr;
  auto* pPalette = static_cast<XPaletteWeightSet*>(pWeights);
  const uint32_t uPer = pPalette->m_WeightCount;
  if (uPer == 0 || uPer > 4 || !pPalette->m_Weight || !pPalette->m_Indices) return nullptr;
  return pPalette;
}

// Each vertex's four bone numbers and four weights as floats, unused ones
// bone 0 at weight 0; a vertex past the weights held follows bone 0 alone.
void XOglSkinFloats(const XPaletteWeightSet* pPalette, uint32_t uVertices, std::vector<float>& rOut) {
  const uint32_t uPer = pPalette->m_WeightCount;
  // The shorter of the two arrays decides, in whole vertices. With 10 weights, 12 bone numbers and
  // 4 to a vertex, 10 / 4 gives 2 vertices, and the third one already follows bone 0.
  const uint32_t uHeld = std::min(pPalette->m_Weight->GetElementCount(), pPalette->m_Indices->GetElementCount()) / uPer;
  const auto* pWeight = reinterpret_cast<const float*>(pPalette->m_Weight->GetElements());
  const auto* pIndex = static_cast<const uint8_t*>(pPalette->m_Indices->GetElements());
  // Eight floats a vertex: places 0 to 3 hold bone numbers and 4 to 7 weights. Zeroing everything
  // first supplies the unused influences, so a vertex with two of them needs writing at places 0,
  // 1, 4 and 5.
  rOut.assign(static_cast<size_t>(uVertices) * 8, 0.0f);
  for (uint32_t v = 0; v < uVertices; ++v) {
    float* pOut = rOut.data() + static_cast<size_t>(v) * 8;
    if (v >= uHeld) {
      pOut[4] = 1.0f;
      continue;
    }
    for (uint32_t k = 0; k < uPer; ++k) {
      pOut[k] = static_cast<float>(pIndex[v * uPer + k]);
      pOut[4 + k] = pWeight[v * uPer + k];
    }
  }
}

// The streams of the set's float (and byte colour) data sets; a set of
// another class (packed positions or normals) is left out, and a set
// without float positions has nothing to draw.
bool XOglPlainStreams(XGeoSet* pSet, std::vector<XOglPlainStream>& streams, uint32_t* puStride,
                      uint32_t* puVertices, bool bSkin = false, const float* pSkin = nullptr) {
  // Builds the layout afresh on each call. XOglPlainGeoSet calls it to fill the buffer and later
  // to place the attribute pointers, so for an unchanged set it has to produce the same offsets
  // both times.
  streams.clear();
  struct Kind {
    XContainer* pData;
    const QebClass* pClass;
    int32_t iComponents;
    uint32_t uType;
    uint8_t bNormalised;
    const char* pszAttribute;
  };
  // The order of the rows is the order in the vertex. Positions come first, which the vertex count
  // relies on when it looks at the first stream. The colour set is listed twice, but the exact
  // class comparison lets at most one of the two rows match.
  const Kind kinds[] = {
      {pSet->m_pCoordSet, &XCoord3fSet::c_class, 3, XGL_FLOAT, 0, kXOglPlainAttributes[0]},
      {pSet->m_pNormalSet, &XNormal3fSet::c_class, 3, XGL_FLOAT, 0, kXOglPlainAttributes[1]},
      {pSet->m_pColorSet, &XColor4fSet::c_class, 4, XGL_FLOAT, 0, kXOglPlainAttributes[2]},
      {pSet->m_pColorSet, &XColor4ubSet::c_class, 4, XGL_UNSIGNED_BYTE, 1, kXOglPlainAttributes[2]},
      {pSet->m_pTexCoordSet, &XTexCoord2fSet::c_class, 2, XGL_FLOAT, 0, kXOglPlainAttributes[3]},
  };
  uint32_t uStride = 0;
  for (const Kind& k : kinds) {
    XSVertexArray array;
    // The class must be the very one listed, not one derived from it, because component count and
    // type are taken from the row and not from the data.
    if (!k.pData || k.pData->GetClass() != k.pClass || !XSGetVertexArray(k.pData, &array)) continue;
    XOglPlainStream s{k.pszAttribute, k.iComponents, k.uType, k.bNormalised};
    s.pData = array.Data();
    s.uBytes = array.VertexBytes();
    // A set without data keeps its room in the vertex but holds no elements, so nothing is copied
    // and its part of the buffer stays zero.
    s.uCount = s.pData ? array.VertexCount() : 0;
    s.uOffset = uStride;
    uStride += s.uBytes;
    streams.push_back(s);
  }
  // One colour for the whole set is written into every vertex, so the program can read it as an
  // ordinary attribute. It follows the texture coordinates in the buffer; each stream carries its
  // own offset, so the place makes no difference to the program.
  if (pSet->m_pColorSet && pSet->m_pColorSet->GetClass() == &XConstColorSet::c_class) {
    XOglPlainStream s{kXOglPlainAttributes[2], 4, XGL_FLOAT, 0};
    s.pData = reinterpret_cast<const uint8_t*>(&static_cast<XConstColorSet*>(pSet->m_pColorSet)->m_Color);
    s.uBytes = 16;
    s.uCount = 1;
    s.uOffset = uStride;
    s.bRepeated = true;
    uStride += s.uBytes;
    streams.push_back(s);
  }
  *puVertices = streams.empty() || streams[0].pszAttribute != kXOglPlainAttributes[0] ? 0 : streams[0].uCount;
  // The skinned program's bones and weights follow, from their float form
  // (eight a vertex; needed only to fill the buffer).
  if (bSkin)
    for (uint32_t k = 0; k < 2; ++k) {
      XOglPlainStream s{kXOglPlainAttributes[4 + k], 4, XGL_FLOAT, 0};
      // Both streams read the same eight-float records, the weights starting 16 bytes in. Without
      // the data the pointer is null, which is enough for a caller that wants the offsets alone.
      s.pData = pSkin ? reinterpret_cast<const uint8_t*>(pSkin) + 16 * k : nullptr;
      s.uBytes = 16;
      s.uCount = *puVertices;
      s.uOffset = uStride;
      // The source advances a whole record of eight floats while 16 bytes are copied, stepping
      // over the other stream's half.
      s.uSourceStride = 32;
      uStride += s.uBytes;
      streams.push_back(s);
    }
  *puStride = uStride;
  return *puVertices != 0;
}

// Chooses a program, applies it with its tint, bones and picture, brings the vertex buffer and
// attribute pointers up to date and then draws. The choice goes from skinned to textured to
// see-through to plain, each step taken when the one before does not apply or its program cannot
// be had. When a shape's own program is in use, that whole choice is skipped.
HRESULT XOglPlainGeoSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XGeoSet*>(p);
  XGLWindows* gl = Gl();
  if (!XOglBuffersInUse()) return 0;
  // A plain set as a platform shape's geometry (a model's shape given a
  // shader library's copy) is drawn by the shape's own program, in use
  // since its shader was applied with its pictures and uniforms; the set's
  // attributes follow that program's names.
  const bool bShapesProgram = d->m_pGeometryShape != nullptr;
  // The shape's picture is drawn when the set has coordinates to place it
  // by; the textured program reads the same buffer, one attribute more.
  XTextureMap* pPicture = bShapesProgram ? nullptr : d->GetPlainPicture();
  if (pPicture && !(pSet->m_pTexCoordSet && pSet->m_pTexCoordSet->GetClass() == &XTexCoord2fSet::c_class))
    pPicture = nullptr;
  // A skinned shape's palette set is moved by its bones (a picture is not
  // drawn on it): their transforms are world matrices, so the world is none.
  XSkinShape* pSkin = bShapesProgram ? nullptr : d->GetPlainSkin();
  XPaletteWeightSet* pPalette = pSkin ? XOglSkinWeights(pSet) : nullptr;
  // Bones beyond the palette the program can hold are not sent. A count of 0 makes the set
  // unskinned.
  const uint32_t uBones = pPalette ? std::min(XSListCount(pSkin->m_Bones), XOglDrawAction::kMaxSkinnedBones) : 0;
  // A shape with a blend of its own is drawn by a see-through program of
  // that blend.
  const XBlendModeGL* pBlend = bShapesProgram ? nullptr : d->GetPlainBlend();
  auto seeThrough = [d, pBlend](bool bSkinned) {
    return d->GetSeeThroughShader(bSkinned, pBlend->m_SourceFactor, pBlend->m_DestFactor);
  };
  XPsShaderInstance* pProgram = nullptr;
  // A skinned shape with a blend tries the see-through skinned program first. If that cannot be
  // made, the opaque skinned one is used: the movement is kept at the cost of the blend.
  if (uBones != 0) pProgram = pBlend ? seeThrough(true) : nullptr;
  if (uBones != 0 && !pProgram) pProgram = d->GetSkinnedShader();
  // The world is given back when the set is drawn: shapes after it that
  // share its place are given no matrix of their own.
  struct WorldKept {
    XOglDrawAction* d = nullptr;
    XMatrix4f world;
    ~WorldKept() {
      if (d) d->SetWorldMatrix(world);
    }
  } kept;
  if (pProgram) {
    pPicture = nullptr;
    // Filled before the world is changed. The destructor then restores it on every way out of the
    // handler, including the early returns below.
    kept.d = d;
    kept.world = d->GetWorldMatrix();
    d->SetWorldMatrix(XMatrix4f::c_Identity);
    // Must come before the program is visited: its ModelViewProj uniform is computed from the
    // modelview matrix on top of the stack, which would otherwise still contain the shape's world.
    d->LoadModelViewIfDirty();
  } else {
    // Without a skinned program the palette is dropped as well, so that the buffer is built, and
    // the pointers are set, in the unskinned layout.
    pPalette = nullptr;
    pProgram = pPicture ? d->GetTexturedShader() : nullptr;
  }
  // Reached with a blend when no skinned or textured program was found. A textured set therefore
  // keeps the textured program's alpha blending and does not take the shape's own blend.
  if (!pProgram && pBlend) {
    pPicture = nullptr;
    pProgram = seeThrough(false);
  }
  if (!bShapesProgram) {
    // The last resort for every kind of set that got no program so far. If even this one is
    // missing, the set is not drawn.
    if (!pProgram) {
      pPicture = nullptr;
      pProgram = d->GetPlainShader();
    }
    if (!pProgram) return 0;
    // The program is the action's, not a platform shape's: nothing is cached
    // on the shape drawn before.
    d->m_pCurrentShape = nullptr;
    // A negative result means that the program did not compile or link. Drawing on would run with
    // no program in use.
    if (QebActionVisit(a, pProgram) < 0) return 0;
    // The shape's own depth-write setting follows the program's; after one,
    // a shape without its own is given the program's writes again.
    if (XContainer* pDepthWrite = d->GetPlainDepthWrite()) {
      QebActionVisit(a, pDepthWrite);
      d->m_bPlainDepthWriteSet = true;
    } else if (d->m_bPlainDepthWriteSet) {
      gl->DepthMask(1);
      d->m_bPlainDepthWriteSet = false;
    }
    // The shape's tint (white without one): the program's own uniform, so
    // it is given for every set the program draws.
    if (const int32_t iTint = d->GetUniformLocation(XOglDrawAction::kPlainTint); iTint >= 0) {
      static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      const XUniformVector4f* pTint = d->GetPlainTint();
      gl->Uniform4fv(iTint, 1, pTint ? &pTint->m_Value.x : kWhite);
    }
  }
  if (pPalette) {
    const int32_t iBones = d->GetUniformLocation(XOglDrawAction::kSkinnedBones);
    if (iBones >= 0) {
      // One contiguous block, sent in a single call from its first element. An entry that is
      // missing or no bone gets the identity, which keeps the following bones at the numbers the
      // vertices refer to.
      XMatrix4f aBones[XOglDrawAction::kMaxSkinnedBones];
      for (uint32_t i = 0; i < uBones; ++i) {
        XContainer* pBone = XSListEntry(pSkin->m_Bones, i);
        aBones[i] = pBone && pBone->GetClass()->IsKindOf(&XBone::c_class) ? static_cast<XBone*>(pBone)->m_Transform
                                                                          : XMatrix4f::c_Identity;
      }
      gl->UniformMatrix4fv(iBones, static_cast<int32_t>(uBones), 0, &aBones[0].m11);
    }
  }
  if (pPicture) {
    gl->ActiveTexture(XGL_TEXTURE0);
    QebActionVisit(a, pPicture);
    // Bound here, past the state manager: its record of unit 0 is stale.
    d->GetStateManager()->InvalidateTextureUnit(0);
    const int32_t iSampler = d->GetUniformLocation(XOglDrawAction::kTexturedSampler);
    if (iSampler >= 0) gl->Uniform1i(iSampler, 0);
  }

  static std::vector<XOglPlainStream> s_Streams;  // the render thread's only
  static std::vector<float> s_Skin;               // the render thread's only
  XGeometry::BackEndBlock& be = pSet->m_BackEnd;
  // A buffer made for one program's attributes serves another only when it
  // holds the same: a set drawn skinned once and unskinned later (or the
  // other way) is made again. The buffer's kind is kept in its flag byte.
  const uint8_t uKind = pPalette ? 2 : 1;
  // Rebuilds when there is no buffer, when the set changed or when the buffer has the other
  // layout: the skinned one is 32 bytes longer a vertex, for four bone numbers and four weights.
  if (!be.uByte || pSet->IsChanged() || be.uByte != uKind) {
    uint32_t uStride = 0, uVertices = 0;
    // This first pass finds the vertex count, which the skin floats need for their size. Without
    // float positions the handler stops before it makes any OpenGL object.
    if (!XOglPlainStreams(pSet, s_Streams, &uStride, &uVertices)) return 0;
    if (pPalette) {
      XOglSkinFloats(pPalette, uVertices, s_Skin);
      // Second pass with the skin data at hand: it lays out the same streams again and adds bones
      // and weights after them, with a longer stride.
      XOglPlainStreams(pSet, s_Streams, &uStride, &uVertices, true, s_Skin.data());
    }
    // Starts zeroed, so a stream with fewer elements than there are positions leaves zeros for the
    // remaining vertices.
    std::vector<uint8_t> interleaved(static_cast<size_t>(uStride) * uVertices, 0);
    for (const XOglPlainStream& s : s_Streams) {
      const size_t uStep = s.uSourceStride != 0 ? s.uSourceStride : s.uBytes;
      // A stream longer than the positions is cut to the vertex count, and a repeated one is read
      // from its single element for each vertex. With a stride of 36 and an offset of 24, the
      // element of vertex 2 is written at byte 96.
      for (uint32_t k = 0; k < (s.bRepeated ? uVertices : std::min(s.uCount, uVertices)); ++k)
        std::memcpy(interleaved.data() + static_cast<size_t>(k) * uStride + s.uOffset,
                    s.pData + (s.bRepeated ? 0 : static_cast<size_t>(k) * uStep), s.uBytes);
    }
    if (be.iApiHandle == -1) {
      uint32_t uArray = 0;
      gl->GenVertexArrays(1, &uArray);
      be.iApiHandle = static_cast<int32_t>(uArray);
    }
    // The buffer name is generated and registered once. Later rebuilds replace the storage under
    // the same name.
    if (!be.uByte) {
      uint32_t uName = 0;
      gl->GenBuffers(1, &uName);
      XOglRegisterBuffer(d, pSet, uName);
      be.aWords[0] = uName;
    }
    gl->BindVertexArray(static_cast<uint32_t>(be.iApiHandle));
    gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
    gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(interleaved.size()), interleaved.data(), XGL_STATIC_DRAW);
    be.aWords[1] = uStride;
    be.aWords[2] = uVertices;
    // OpenGL gives no program the name 0, so this value cannot match a program in use and the
    // pointers are set again for the new layout.
    be.aWords[3] = 0;  // the pointers are set below
    be.uByte = uKind;
    pSet->ClearChanged();
  } else {
    gl->BindVertexArray(static_cast<uint32_t>(be.iApiHandle));
  }

  // The pointers follow the program's attribute locations.
  const uint32_t uProgram = d->GetCurrentProgram();
  // Attribute locations can differ from program to program. The vertex array remembers the one it
  // was set for, and drawing again with the same program skips the whole lookup.
  if (be.aWords[3] != uProgram) {
    uint32_t uStride = 0, uVertices = 0;
    // Called without skin data, since offsets alone are needed here. The stride passed to OpenGL
    // is the one stored when the buffer was filled.
    XOglPlainStreams(pSet, s_Streams, &uStride, &uVertices, pPalette != nullptr);
    gl->BindBuffer(XGL_ARRAY_BUFFER, be.aWords[0]);
    for (const XOglPlainStream& s : s_Streams) {
      const int32_t iLocation = d->GetAttributeLocation(s.pszAttribute);
      // An attribute the program does not use has no location, as with the normals in a program
      // that ignores them. Its data stays in the buffer unread.
      if (iLocation < 0) continue;
      gl->VertexAttribPointer(static_cast<uint32_t>(iLocation), s.iComponents, s.uType, s.bNormalised,
                              static_cast<int32_t>(be.aWords[1]), reinterpret_cast<const void*>(uintptr_t{s.uOffset}));
      gl->EnableVertexAttribArray(static_cast<uint32_t>(iLocation));
    }
    be.aWords[3] = uProgram;
  }

  const uint32_t n = pSet->m_PrimitiveCount;
  const bool bIndexed = pSet->GetClass()->IsKindOf(&XIndexedGeoSet::c_class);
  XIndexArray* pIndices = bIndexed ? static_cast<XIndexedGeoSet*>(pSet)->m_pIndexSet : nullptr;
  if (pIndices && pIndices->GetClass()->IsKindOf(&XIndexSet::c_class) && n != 0) {
    // Visited with the vertex array bound. XOglIndexSet leaves the count, type and pointer in the
    // action, and the code below reads them from there.
    QebActionVisit(a, pIndices);
    const uint64_t uIndices = d->m_uIndexCount;
    // With an index buffer the pointer is an offset into it (from null).
    const uintptr_t uBase = reinterpret_cast<uintptr_t>(d->m_pIndexPointer);
    if (pSet->GetClass()->IsKindOf(&XIndexedTriangleFanSet::c_class)) {
      // One fan per length, each from where the one before ended; never
      // past the indices the set holds.
      QebArray* pLengths = static_cast<XIndexedTriangleFanSet*>(pSet)->m_FanLength;
      const uint32_t uFans = pLengths ? pLengths->GetElementCount() : 0;
      const auto* pLength = pLengths ? reinterpret_cast<const uint16_t*>(pLengths->GetElements()) : nullptr;
      uint64_t uStart = 0;
      for (uint32_t f = 0; f < uFans && uStart < uIndices; ++f) {
        // With lengths 5 and 4 over 9 indices, the first fan starts at byte 0 and makes 3
        // triangles, the second at byte 10 and makes 2. If the set held 7 indices, the second
        // would be cut to 2 and left out.
        const uint64_t uCount = std::min<uint64_t>(pLength[f], uIndices - uStart);
        if (uCount >= 3) {
          gl->DrawElements(XGL_TRIANGLE_FAN, static_cast<int32_t>(uCount), d->m_uIndexType,
                           reinterpret_cast<const void*>(uBase + 2 * uStart));
          d->AddTriangles(static_cast<uint32_t>(uCount - 2));
        }
        // Advances by the stated length even when the fan was cut or left out, so the following
        // fans keep their places.
        uStart += pLength[f];
      }
    } else if (!pSet->GetClass()->IsKindOf(&XIndexedTriangleStripSet::c_class)) {
      // The available indices are rounded down to whole triangles: 4 primitives ask for 12, but 11
      // indices give 9, which is 3 triangles. Sets of the indexed strip class are kept out of this
      // branch and draw nothing.
      const uint64_t uCount = std::min<uint64_t>(3ull * n, uIndices - uIndices % 3);
      if (uCount > 0) {
        gl->DrawElements(XGL_TRIANGLES, static_cast<int32_t>(uCount), d->m_uIndexType, d->m_pIndexPointer);
        d->AddTriangles(static_cast<uint32_t>(uCount / 3));
      }
    }
  } else if (!bIndexed && pSet->GetClass()->IsKindOf(&XTriangleSet::c_class) && n != 0) {
    // The same rule without indices, using the vertex count stored with the buffer, so it also
    // holds on draws that did not rebuild it.
    const uint64_t uCount = std::min<uint64_t>(3ull * n, be.aWords[2] - be.aWords[2] % 3);
    if (uCount > 0) {
      gl->DrawArrays(XGL_TRIANGLES, 0, static_cast<int32_t>(uCount));
      d->AddTriangles(static_cast<uint32_t>(uCount / 3));
    }
  }
  gl->BindVertexArray(0);
  return 0;
}

// Bound to classes that need no OpenGL work of their own, either because their owner reads their
// data directly or because this action gives them no effect.
HRESULT XOglNothing(XActionBase*, XContainer*) { return 0; }

// ---------------------------------------------------------------------------
// Render states
// ---------------------------------------------------------------------------

HRESULT XOglBlendMode(XActionBase*, XContainer* p) {
  auto* pBlend = static_cast<XBlendModeGL*>(p);
  XGLWindows* gl = Gl();
  const int32_t eSrc = pBlend->m_SourceFactor;
  const int32_t eDest = pBlend->m_DestFactor;
  // Reverse subtraction takes the source away from the destination: with a destination factor of
  // one, 0.25 drawn over 0.75 leaves 0.5.
  if (eSrc == kBlendFactorMinusOne) {
    gl->Enable(XGL_BLEND);
    gl->BlendFunc(XGL_ONE, XOglLookup(kBlendTable, eDest, XGL_ZERO));
    gl->BlendEquation(XGL_FUNC_REVERSE_SUBTRACT);
  } else if (eDest == kBlendFactorMinusOne) {
    // Here the destination is taken away from the scaled source. This case is tried after the one
    // above, so a state with minus one on both sides is treated as the first kind.
    gl->Enable(XGL_BLEND);
    gl->BlendFunc(XOglLookup(kBlendTable, eSrc, XGL_ONE), XGL_ONE);
    gl->BlendEquation(XGL_FUNC_SUBTRACT);
  } else if (eSrc == kBlendFactorOne && eDest == kBlendFactorZero) {
    // One and zero simply replace the destination, so blending is switched off. The equation may
    // keep an earlier value, because each branch that enables blending sets its own.
    gl->Disable(XGL_BLEND);
  } else {
    QEB_ASSERT(int(eSrc) <= int(kBlendFactorSrcAlphaSaturate));
    QEB_ASSERT(int(eDest) <= int(kBlendFactorSrcAlphaSaturate));
    gl->Enable(XGL_BLEND);
    gl->BlendEquation(XGL_FUNC_ADD);
    gl->BlendFunc(XOglLookup(kBlendTable, eSrc, XGL_ONE), XOglLookup(kBlendTable, eDest, XGL_ZERO));
  }
  return 0;
}

HRESULT XOglCullFace(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  const int32_t eMode = static_cast<XCullFace*>(p)->m_CullMode;
  // While shadow depths are compared, the two culled faces change places: mode 1 reads entry 1,
  // front, in normal drawing and entry 3 + 1, back, in the shadow case. A mode outside 0 to 2
  // switches culling off.
  const uint32_t uFace = eMode >= 0 && eMode < 3 ? kCullTable[3 * (d->IsShadowCompare() ? 1 : 0) + eMode] : 0;
  if (uFace == 0 || d->IsCullingDisabled()) {
    Gl()->Disable(XGL_CULL_FACE);
  } else {
    Gl()->Enable(XGL_CULL_FACE);
    Gl()->CullFace(uFace);
  }
  return 0;
}

HRESULT XOglDepthTest(XActionBase*, XContainer* p) {
  auto* pDepth = static_cast<XDepthTest*>(p);
  if (pDepth->m_Enable) {
    // The range and the compare function are set along with the test. Disabling it leaves both as
    // they were, and the next enabled state overwrites them.
    Gl()->Enable(XGL_DEPTH_TEST);
    Gl()->DepthFunc(XOglLookup(kCompareTable, pDepth->m_CompareFunction, XGL_LEQUAL));
    Gl()->DepthRange(pDepth->m_NearZ, pDepth->m_FarZ);
  } else {
    Gl()->Disable(XGL_DEPTH_TEST);
  }
  return 0;
}

HRESULT XOglStencilTest(XActionBase*, XContainer* p) {
  auto* pStencil = static_cast<XStencilTest*>(p);
  if (pStencil->m_Enable) {
    Gl()->Enable(XGL_STENCIL_TEST);
    Gl()->StencilFunc(XOglLookup(kCompareTable, pStencil->m_CompareFunction, XGL_ALWAYS),
                      pStencil->m_RefValue, pStencil->m_TestMask);
    // The argument order is the one OpenGL expects: stencil failed, depth failed, both passed. An
    // operation number outside the table keeps the stored stencil value.
    Gl()->StencilOp(XOglLookup(kStencilOpTable, pStencil->m_FailOp, XGL_KEEP),
                    XOglLookup(kStencilOpTable, pStencil->m_DepthFailOp, XGL_KEEP),
                    XOglLookup(kStencilOpTable, pStencil->m_DepthPassOp, XGL_KEEP));
  } else {
    Gl()->Disable(XGL_STENCIL_TEST);
  }
  return 0;
}

HRESULT XOglFillMode(XActionBase* a, XContainer* p) {
  // Wireframe display overrides whatever the state asks for. Otherwise an unknown fill mode is
  // drawn filled.
  const uint32_t uMode = XOglDrawOf(a)->IsWireframe()
                             ? XGL_LINE
                             : XOglLookup(kFillTable, static_cast<XFillMode*>(p)->m_FillMode, XGL_FILL);
  Gl()->PolygonMode(XGL_FRONT_AND_BACK, uMode);
  return 0;
}

HRESULT XOglZWrite(XActionBase*, XContainer* p) {
  Gl()->DepthMask(static_cast<XZBufferWriteEnable*>(p)->m_Enable ? 1 : 0);
  return 0;
}

HRESULT XOglPolygonOffset(XActionBase* a, XContainer* p) {
  // With this flag set, the state neither enables the offset nor changes its values.
  if (XOglDrawOf(a)->m_uRenderFlags & XOglDrawAction::kRenderFlagNoPolygonOffset) return 0;
  auto* pOffset = static_cast<XPolygonOffset*>(p);
  Gl()->Enable(XGL_POLYGON_OFFSET_FILL);
  // The slope-dependent scale comes first and the constant offset second, as OpenGL takes them.
  Gl()->PolygonOffset(pOffset->m_ZSlopeScale, pOffset->m_ZOffset);
  return 0;
}

HRESULT XOglLightScope(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  XOglContext* pContext = d->GetOglContext();
  if (!pContext || pContext->GetOption() != 1) return 0;
  // Every recorded light is put out of scope before the listed ones are put in. In the other
  // order, a light found in both lists would end up out of scope.
  if (XDrawLightList* pList = d->GetLightRecords())
    for (XDrawLightRecord& r : *pList)
      if (r.pLight) r.pLight->m_InScope = 0;
  QebArray* pLights = static_cast<XLightScope*>(p)->m_Lights;
  for (uint32_t i = 0; i < XSListCount(pLights); ++i) {
    XContainer* pLight = XSListEntry(pLights, i);
    if (pLight && pLight->GetClass()->IsKindOf(&XPsLight::c_class))
      static_cast<XPsLight*>(pLight)->m_InScope = 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------

HRESULT XOglPsShape(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pShape = static_cast<XPsShape*>(p);
  const uint32_t uLayer = *d->GetLayer();
  // A tag or a layer of 0 matches everything. A shape tagged 2 is drawn on layers 0 and 2 and
  // skipped on layer 3, and a skipped shape neither queues its bounds nor runs the pending
  // callback.
  if (pShape->m_PassTag != 0 && uLayer != 0 && pShape->m_PassTag != uLayer) return 0;
  // Brought up to date before the shader and the uniforms are visited, because the matrix uniforms
  // read the top of the modelview stack.
  d->LoadModelViewIfDirty();
  // Read further down the traversal: the texture and attribute locations are kept on this shape,
  // and the bone array uniform takes its matrices from it.
  d->m_pCurrentShape = pShape;
  // A shader whose program cannot be used skips the shape's drawing.
  if (QebActionVisit(a, pShape->m_pShader) >= 0) {
    QebActionVisitList(a, pShape->m_Parameters, false);
    QebActionVisitList(a, pShape->m_Uniforms, false);
    XPsShape* pOuter = d->m_pGeometryShape;
    // Tells XOglPlainGeoSet that the program in use is the shape's own. The previous value is put
    // back afterwards, so nested shapes leave the outer one's setting intact and sets drawn
    // outside a shape find null.
    d->m_pGeometryShape = pShape;
    QebActionVisit(a, pShape->m_pGeometry);
    d->m_pGeometryShape = pOuter;
    if (pShape->GetClass()->IsKindOf(&XPsMultiShape::c_class))
      QebActionVisitList(a, static_cast<XPsMultiShape*>(pShape)->m_Batches, false);
  }
  if (d->IsShowBounds()) d->QueueSphere(pShape);
  if (XOglDrawAction::PendingCallback pfn = d->m_pfnPendingCallback) {
    // Cleared before the call, so the callback runs once and may install a successor without
    // losing it.
    d->m_pfnPendingCallback = nullptr;
    pfn(pShape->m_pShader);
  }
  return 0;
}

// Collects the entries that are attributes, in list order, skipping empty and foreign ones. The
// state manager gets the result as a plain array.
std::vector<XAttribute*> XOglAttributeList(QebArray* pList) {
  std::vector<XAttribute*> out;
  for (uint32_t i = 0; i < XSListCount(pList); ++i)
    if (XContainer* pEntry = XSListEntry(pList, i);
        pEntry && pEntry->GetClass()->IsKindOf(&XAttribute::c_class))
      out.push_back(static_cast<XAttribute*>(pEntry));
  return out;
}

HRESULT XOglShaderInstance(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pInstance = static_cast<XPsShaderInstance*>(p);
  XGLWindows* gl = Gl();
  XPsShaderPrototype* pPrototype = pInstance->m_Prototype;
  // The defines matter when the stages are compiled, so they are set before the prototype is
  // visited and while it has no program yet. The flag test wants bit 1 set and bit 2 clear: flags
  // 2 give 1, while flags 4 and 6 give 0.
  if (pPrototype && pPrototype->m_ApiHandle == 0 && d->GetOglContext())
    d->GetOglContext()->SetDeferredDefines((pInstance->m_Flags & 6u) == 2u ? 1 : 0,
                                           pInstance->m_IsDeferredShader);
  const std::vector<XAttribute*> state = XOglAttributeList(pInstance->m_ShaderAttributes);
  d->GetStateManager()->ApplyAttributes(state.data(), static_cast<uint32_t>(state.size()));
  d->m_pCurrentShaderInstance = pInstance;
  // A program that did not link draws nothing.
  if (QebActionVisit(a, pPrototype) < 0) {
    // The failure is passed up, and XOglPsShape and XOglPlainGeoSet both leave out their drawing
    // because of it.
    d->m_pfnPendingCallback = nullptr;
    return E_FAIL;
  }

  const uint32_t uTextures = XSListCount(pInstance->m_Textures);
  XPsShape* pShape = d->m_pCurrentShape;
  std::vector<int32_t> local;
  const int32_t* pLocations = nullptr;
  if (pShape) {
    // The sampler locations are kept on the shape in the manner of its attribute locations: four
    // bytes each, so 3 textures make 12 elements, and they are asked for again when the mark is
    // cleared or the number of textures differs.
    if (!pShape->m_TextureParameterHandlesValid || !pShape->m_TextureParameterHandles ||
        pShape->m_TextureParameterHandles->GetElementCount() != uTextures * 4) {
      auto* pOut = reinterpret_cast<uint8_t*>(
          XMFImpl::Resize(&pShape->m_TextureParameterHandles, uTextures * 4, 1, XMFImpl::kDiscard));
      for (uint32_t i = 0; i < uTextures; ++i) {
        auto* pRef = static_cast<XPsTextureReference*>(XSListEntry(pInstance->m_Textures, i));
        const int32_t iLocation = pRef ? d->GetUniformLocation(pRef->m_PsParameterName.c_str()) : -1;
        // The array stores bytes, so each location is copied in and out with memcpy and not
        // through an integer access.
        std::memcpy(pOut + 4 * i, &iLocation, 4);
      }
      pShape->m_TextureParameterHandlesValid = 1;
    }
    pLocations = reinterpret_cast<const int32_t*>(pShape->m_TextureParameterHandles->GetElements());
  } else {
    for (uint32_t i = 0; i < uTextures; ++i) {
      auto* pRef = static_cast<XPsTextureReference*>(XSListEntry(pInstance->m_Textures, i));
      local.push_back(pRef ? d->GetUniformLocation(pRef->m_PsParameterName.c_str()) : -1);
    }
    pLocations = local.data();
  }
  // The texture's place in the list is its unit, even when others are skipped. With locations 4,
  // -1 and 7, the samplers at 4 and 7 read units 0 and 2, and unit 1 is left alone.
  for (uint32_t i = 0; i < uTextures; ++i) {
    int32_t iLocation = -1;
    std::memcpy(&iLocation, pLocations + i, 4);
    if (iLocation == -1) continue;
    gl->Uniform1i(iLocation, static_cast<int32_t>(i));
    // Chosen before the texture is visited, since binding a texture affects the active unit.
    gl->ActiveTexture(XGL_TEXTURE0 + i);
    d->m_uRenderFlags |= XOglDrawAction::kRenderFlagUnitsChanged;
    QebActionVisit(a, XSListEntry(pInstance->m_Textures, i));
  }
  // Other code in this file and the plain sets' picture work on unit 0, so the loop does not leave
  // a higher unit active.
  if (uTextures) gl->ActiveTexture(XGL_TEXTURE0);
  // Uniform values go to the program in use, so this has to follow the successful visit to the
  // prototype.
  QebActionVisitList(a, pInstance->m_Uniforms, false);
  d->m_pfnPendingCallback = nullptr;
  return 0;
}

// A prototype's link-failed mark for a stage that did not compile (1 is a
// link that failed).
constexpr uint8_t kStageNotCompiled = 2;

// Whether a stage of the prototype (or the program a reference names)
// changed since it was last built.
bool XOglAnyStageChanged(XPsShaderPrototype* pPrototype) {
  for (uint32_t i = 0; i < XSListCount(pPrototype->m_Programs); ++i) {
    auto* pStage = static_cast<XPsProg*>(XSListEntry(pPrototype->m_Programs, i));
    if (pStage == nullptr) continue;
    if (pStage->IsChanged()) return true;
    if (pStage->GetClass()->IsKindOf(&XPsProgReference::c_class)) {
      XPsProg* pNamed = static_cast<XPsProgReference*>(pStage)->m_Prog;
      // A reference whose program is still unresolved counts as changed. That lets the prototype
      // try the lookup again instead of giving up for good.
      if (pNamed == nullptr || pNamed->IsChanged()) return true;
    }
  }
  return false;
}

// Creates the program once, visits its stages so that they compile, attaches them, links and puts
// the program to use. Failures leave no program in use and return E_FAIL, so that the shape above
// skips its drawing.
HRESULT XOglShaderPrototype(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pPrototype = static_cast<XPsShaderPrototype*>(p);
  XGLWindows* gl = Gl();
  bool bNew = false;
  if (pPrototype->m_ApiHandle == 0) {
    pPrototype->m_ApiHandle = gl->CreateProgram();
    std::fill(std::begin(pPrototype->m_aStageHandles), std::end(pPrototype->m_aStageHandles), 0u);
    if (XOglContext* pContext = d->GetOglContext())
      if (XOglApiResourceManager* pManager = pContext->GetApiResourceManager())
        pManager->AddProgram(pPrototype, pPrototype->m_ApiHandle);
    bNew = true;
  }
  const uint32_t uStages = XSListCount(pPrototype->m_Programs);
  // A program whose stage did not compile is given up until one of its
  // stages changes: not compiled again every frame, nor reported again.
  if (pPrototype->m_uRunLinkFailed == kStageNotCompiled && !bNew && !XOglAnyStageChanged(pPrototype)) {
    gl->UseProgram(0);
    return E_FAIL;
  }
  bool bStageFailed = false;
  for (uint32_t i = 0; i < uStages; ++i) {
    auto* pStage = static_cast<XPsProg*>(XSListEntry(pPrototype->m_Programs, i));
    if (!pStage) continue;
    // Read before the visit, so the decision to attach rests on the state the stage had on
    // arrival. The mark is cleared further down, once the stage has been attached.
    const bool bStageChanged = pStage->IsChanged();
    QebActionVisit(a, pStage);
    // For a reference, the stage that counts is the program it names, which is resolved by the
    // visit just made. Without one, the reference itself is examined.
    XPsProg* pCompiled = pStage;
    if (pStage->GetClass()->IsKindOf(&XPsProgReference::c_class) &&
        static_cast<XPsProgReference*>(pStage)->m_Prog)
      pCompiled = static_cast<XPsProgReference*>(pStage)->m_Prog;
    const bool bSourceStage = pCompiled->GetClass()->IsKindOf(&XPsVertProg::c_class) ||
                              pCompiled->GetClass()->IsKindOf(&XPsFragProg::c_class);
    // (Without a render context nothing is compiled, so nothing failed.)
    if (bSourceStage && !pCompiled->m_Compiled && d->GetOglContext() != nullptr) bStageFailed = true;
    if ((bNew || bStageChanged) && pCompiled->m_ApiHandle != 0) {
      gl->AttachShader(pPrototype->m_ApiHandle, pCompiled->m_ApiHandle);
      // Handles are recorded by position in the list, for the first three places. Later stages are
      // attached without a record.
      if (i < 3) pPrototype->m_aStageHandles[i] = pCompiled->m_ApiHandle;
      pStage->ClearChanged();
    }
  }
  if (bStageFailed) {
    // Linked without that stage the program would still link and draw
    // whatever the driver makes of a missing stage: its shapes draw
    // nothing instead, with one report.
    if (pPrototype->m_uRunLinkFailed != kStageNotCompiled) {
      // Counted and reported on the transition into the failed state. Further failures, for
      // example after an edit that still does not compile, stay silent until a link has been tried
      // again.
      ++d->m_uFailedLinks;
      const std::string strLog = d->GetOglContext() ? d->GetOglContext()->GetLastCompileLog() : std::string();
      QebPrintf("XOglDrawAction: a stage of a shader program does not compile; its shapes draw nothing: %s\n",
                strLog.c_str());
    }
    pPrototype->m_uRunLinkFailed = kStageNotCompiled;
    gl->UseProgram(0);
    return E_FAIL;
  }
  // Links a new program, or one that was given up for a stage and whose stages now all compile.
  if (bNew || pPrototype->m_uRunLinkFailed == kStageNotCompiled) {
    gl->LinkProgram(pPrototype->m_ApiHandle);
    int32_t iStatus = 0;
    gl->GetProgramiv(pPrototype->m_ApiHandle, XGL_LINK_STATUS, &iStatus);
    if (iStatus == 0) {
      // A program that did not link is not used: its shapes are drawn
      // without it until the prototype changes.
      ++d->m_uFailedLinks;
      QebPrintf("XOglDrawAction: a shader program did not link; its shapes draw nothing\n");
      pPrototype->m_uRunLinkFailed = 1;
    } else {
      pPrototype->m_uRunLinkFailed = 0;
    }
  }
  if (pPrototype->m_uRunLinkFailed) {
    // No program is left in use, so a later draw cannot pick up the one of the shape drawn before.
    gl->UseProgram(0);
    return E_FAIL;
  }
  gl->UseProgram(pPrototype->m_ApiHandle);
  pPrototype->ClearChanged();
  return 0;
}

// Compiles when the stage changed or was not compiled so far, and otherwise reports the earlier
// result. Without a context nothing is compiled and the existing mark decides.
HRESULT XOglCompileStage(XOglDrawAction* d, XPsProg* pStage, int32_t iType) {
  if ((pStage->IsChanged() || !pStage->m_Compiled) && d->GetOglContext())
    d->GetOglContext()->CompileShader(pStage, iType, false);
  return pStage->m_Compiled ? 0 : E_FAIL;
}

HRESULT XOglFragProg(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pStage = static_cast<XPsProg*>(p);
  // Failure ends in success here on purpose for the caller: XOglShaderPrototype checks m_Compiled
  // itself. The action's current fragment shader keeps its former value.
  if (FAILED(XOglCompileStage(d, pStage, kPsProgType_Frag))) return 0;
  d->m_iCurrentFragmentShader = static_cast<int32_t>(pStage->m_ApiHandle);
  return 0;
}

HRESULT XOglVertProg(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pStage = static_cast<XPsProg*>(p);
  if (FAILED(XOglCompileStage(d, pStage, kPsProgType_Vert))) return 0;
  d->m_iCurrentVertexShader = static_cast<int32_t>(pStage->m_ApiHandle);
  return 0;
}

HRESULT XOglSkinnedVertProg(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pStage = static_cast<XPsSkinnedVertProg*>(p);
  // A program for no bones has nothing to skin with, so neither the world matrix nor the current
  // vertex shader is touched.
  if (pStage->m_BoneCount == 0) return 0;
  // The world is made the identity and loaded while the prototype is visited. The shader instance
  // visits its uniforms after that, so its matrix uniforms are computed without the shape's world.
  d->SetWorldMatrix(XMatrix4f::c_Identity);
  d->LoadModelViewIfDirty();
  if (FAILED(XOglCompileStage(d, pStage, kPsProgType_SkinnedVert))) return 0;
  d->m_iCurrentVertexShader = static_cast<int32_t>(pStage->m_ApiHandle);
  return 0;
}

// Shared by all draw actions and set through SetProgramFinder. While it is null, a reference
// without a usable program cannot be resolved.
XOglDrawAction::ProgramFinder s_pfnProgramFinder = nullptr;

HRESULT XOglProgReference(XActionBase* a, XContainer* p) {
  auto* pRef = static_cast<XPsProgReference*>(p);
  // Looks the program up by name when there is none yet or when the held one changed, since the
  // library may now have another under that name.
  if (!pRef->m_Prog || pRef->m_Prog->IsChanged()) {
    XPsProg* pFound = s_pfnProgramFinder ? s_pfnProgramFinder(pRef->m_Name.c_str()) : nullptr;
    if (!pFound) {
      QEB_ASSERT(false && "Can't find prog in library!");
      return 0;
    }
    // The new reference is taken before the old one is given up. When both are the same program,
    // the other order could destroy it in between.
    pFound->AddRef();
    if (pRef->m_Prog) pRef->m_Prog->Release();
    pRef->m_Prog = pFound;
    QebActionVisit(a, pFound);
    pFound->ClearChanged();
    // The reference carries a copy of the stage's handle, taken after the visit that may have
    // compiled it.
    pRef->m_ApiHandle = pFound->m_ApiHandle;
    return 0;
  }
  return QebActionVisit(a, pRef->m_Prog);
}

HRESULT XOglTextureReference(XActionBase* a, XContainer* p) {
  // The unit to bind to was made active by the shader instance just before this visit.
  return QebActionVisit(a, static_cast<XPsTextureReference*>(p)->m_TextureMap);
}

// The neutral handlers, run while the action is held.
template <HRESULT (*Neutral)(XActionBase*, XContainer*)>
HRESULT XOglHeld(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  // The extra reference keeps the action alive until the handler returns, even if the handler
  // causes another reference to be dropped.
  d->AddRef();
  const HRESULT hr = Neutral(a, p);
  d->Release();
  return hr;
}

// ---------------------------------------------------------------------------
// Uniforms
// ---------------------------------------------------------------------------

HRESULT XOglUniformInstance(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pInstance = static_cast<XUniformInstance*>(p);
  XUniform* pValue = pInstance->m_Contents;
  if (!pValue) return 0;
  // The location is asked for once and stored shifted by one, so that 0 can mean not asked yet:
  // location 0 becomes 1, location 5 becomes 6, and a name the program lacks becomes 0xFFFFFFFF.
  // The lookup is not repeated while the value is non-zero, so an instance belongs to the program
  // it was first used with.
  if (pInstance->m_uParameterHandle == 0) {
    const int32_t iLocation = d->GetUniformLocation(pValue->m_Name.c_str());
    pInstance->m_uParameterHandle = iLocation == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(iLocation) + 1;
  }
  d->m_iCurrentUniformLocation = pInstance->m_uParameterHandle == 0xFFFFFFFFu
                                     ? -1
                                     : static_cast<int32_t>(pInstance->m_uParameterHandle - 1);
  // The value's handler picks the location up from the action. A uniform the program does not have
  // is not visited at all, which spares computing its value.
  if (d->m_iCurrentUniformLocation != -1) QebActionVisit(a, pValue);
  return 0;
}

// Set by XOglUniformInstance before it visits a value. The value handlers below send nothing when
// it is -1.
int32_t XOglLocation(XActionBase* a) { return XOglDrawOf(a)->m_iCurrentUniformLocation; }

HRESULT XOglUniformFloat(XActionBase* a, XContainer* p) {
  if (XOglLocation(a) != -1) Gl()->Uniform1f(XOglLocation(a), static_cast<XUniformFloat*>(p)->m_Value);
  return 0;
}
HRESULT XOglUniformVector2f(XActionBase* a, XContainer* p) {
  if (XOglLocation(a) != -1)
    Gl()->Uniform2fv(XOglLocation(a), 1, &static_cast<XUniformVector2f*>(p)->m_Value.x);
  return 0;
}
HRESULT XOglUniformVector4f(XActionBase* a, XContainer* p) {
  if (XOglLocation(a) != -1)
    Gl()->Uniform4fv(XOglLocation(a), 1, &static_cast<XUniformVector4f*>(p)->m_Value.x);
  return 0;
}
HRESULT XOglUniformMatrix4f(XActionBase* a, XContainer* p) {
  if (XOglLocation(a) != -1)
    Gl()->UniformMatrix4fv(XOglLocation(a), 1, 0, &static_cast<XUniformMatrix4f*>(p)->m_Value.m11);
  return 0;
}
HRESULT XOglUniformMatrixArray(XActionBase* a, XContainer*) {
  XOglDrawAction* d = XOglDrawOf(a);
  if (XOglLocation(a) == -1) return 0;
  XPsShape* pShape = d->m_pCurrentShape;
  // The bone matrices come from the shape being drawn and not from the uniform, so this works for
  // a skinned shape alone.
  if (!pShape || !pShape->GetClass()->IsKindOf(&XPsSkinShape::c_class)) {
    QEB_ASSERT(false && "pObj->GetClass()->IsKindOf(&T::c_class)");
    return 0;
  }
  QebArray* pPalette = static_cast<XPsSkinShape*>(pShape)->m_BoneTransforms;
  const uint32_t uBytes = pPalette ? pPalette->GetElementCount() : 0;
  // One bone is 48 bytes, 12 floats, sent with the transpose flag set. An array of 100 bytes gives
  // 2 matrices and the last 4 bytes are ignored; less than one matrix sends nothing.
  if (uBytes >= 48)
    Gl()->UniformMatrix3x4fv(XOglLocation(a), static_cast<int32_t>(uBytes / 48), 1,
                             reinterpret_cast<const float*>(pPalette->GetElements()));
  return 0;
}
HRESULT XOglUniformTime(XActionBase* a, XContainer*) {
  if (XOglLocation(a) != -1) Gl()->Uniform1f(XOglLocation(a), XOglDrawOf(a)->GetTime());
  return 0;
}
HRESULT XOglUniformDRMarker(XActionBase* a, XContainer* p) {
  if (XOglLocation(a) != -1)
    Gl()->Uniform1f(XOglLocation(a), static_cast<XUniformDRMarker*>(p)->GetSentValue());
  return 0;
}
HRESULT XOglUniformView(XActionBase* a, XContainer*) {
  if (XOglLocation(a) != -1)
    Gl()->UniformMatrix4fv(XOglLocation(a), 1, 0, &XOglDrawOf(a)->GetViewMatrix().m11);
  return 0;
}
HRESULT XOglUniformViewInverse(XActionBase* a, XContainer*) {
  if (XOglLocation(a) == -1) return 0;
  XMatrix4f m;
  // Inverted anew on each visit, after the location test, so that a program without this uniform
  // does not pay for it.
  m.SetInverse(XOglDrawOf(a)->GetViewMatrix());
  Gl()->UniformMatrix4fv(XOglLocation(a), 1, 0, &m.m11);
  return 0;
}
HRESULT XOglUniformWorldView(XActionBase* a, XContainer*) {
  // Reads the stack as it stands, so the modelview must have been loaded before. XOglPsShape does
  // so ahead of its shader.
  if (XOglLocation(a) != -1) Gl()->UniformMatrix4fv(XOglLocation(a), 1, 0, Gl()->GetTopMatrix(XGL_MODELVIEW));
  return 0;
}
HRESULT XOglUniformWorldViewProjection(XActionBase* a, XContainer*) {
  if (XOglLocation(a) == -1) return 0;
  XMatrix4f mv, proj, m;
  // Both matrices are copied from the stacks into matrix objects before the product is formed,
  // modelview first and projection second.
  std::memcpy(&mv.m11, Gl()->GetTopMatrix(XGL_MODELVIEW), sizeof(mv));
  std::memcpy(&proj.m11, Gl()->GetTopMatrix(XGL_PROJECTION), sizeof(proj));
  m.SetProduct(mv, proj);
  Gl()->UniformMatrix4fv(XOglLocation(a), 1, 0, &m.m11);
  return 0;
}
HRESULT XOglUniformWorldSpaceDims(XActionBase* a, XContainer*) {
  XOglDrawAction* d = XOglDrawOf(a);
  if (XOglLocation(a) == -1 || !d->GetOglContext()) return 0;
  float aDims[4] = {};
  d->GetOglContext()->GetWorldSpaceDims(aDims);
  Gl()->Uniform4fv(XOglLocation(a), 1, aDims);
  return 0;
}

// Each row binds a class to the handler this action runs for it. The closing row of nulls marks
// the end and must stay last.
const XActionMethodBinding kXOglGeometryMethods[] = {
    {&CLSID_XIndexSet, &XOglIndexSet, 1, 0},
    {&CLSID_XFullScreenQuad, &XOglFullScreenQuad, 1, 0},
    {&CLSID_XPsGeoSet, &XOglPsGeoSet, 1, 0},
    {&CLSID_XPsVertexDataSet, &XOglNothing, 1, 0},
    {&CLSID_XTriangleSet, &XOglPlainGeoSet, 1, 0},
    {&CLSID_XIndexedTriangleSet, &XOglPlainGeoSet, 1, 0},
    {&CLSID_XIndexedTriangleFanSet, &XOglPlainGeoSet, 1, 0},
    {&CLSID_XBlendModeGL, &XOglBlendMode, 1, 0},
    {&CLSID_XCullFace, &XOglCullFace, 1, 0},
    {&CLSID_XFillMode, &XOglFillMode, 1, 0},
    {&CLSID_XDepthTest, &XOglDepthTest, 1, 0},
    {&CLSID_XStencilTest, &XOglStencilTest, 1, 0},
    {&CLSID_XZBufferWriteEnable, &XOglZWrite, 1, 0},
    {&CLSID_XPolygonOffset, &XOglPolygonOffset, 1, 0},
    {&CLSID_XLightScope, &XOglLightScope, 1, 0},
    {&CLSID_XShadeMode, &XOglNothing, 1, 0},
    {&CLSID_XMaterial, &XOglNothing, 1, 0},
    {&CLSID_XAlphaTest, &XOglNothing, 1, 0},
    {&CLSID_XLightingEnable, &XOglNothing, 1, 0},
    {&CLSID_XUniformLightData, &XOglNothing, 1, 0},
    // The fonts keep the neutral handlers; they are bound before the shader
    // instance so that its handler does not reach them.
    {&CLSID_XPsTexFont, &XDrawActionTexFont, 1, 0},
    {&CLSID_XTexFont, &XDrawActionTexFont, 1, 0},
    {&CLSID_XPsMultiTexFont, &QebDrawFontPage, 1, 0},
    {&CLSID_XPsShape, &XOglPsShape, 1, 0},
    {&CLSID_XPsMultiShape, &XOglPsShape, 1, 0},
    {&CLSID_XPsShaderInstance, &XOglShaderInstance, 1, 0},
    {&CLSID_XPsShaderPrototype, &XOglShaderPrototype, 1, 0},
    {&CLSID_XPsProgReference, &XOglProgReference, 1, 0},
    {&CLSID_XPsVertProg, &XOglVertProg, 1, 0},
    {&CLSID_XPsFragProg, &XOglFragProg, 1, 0},
    {&CLSID_XPsSkinnedVertProg, &XOglSkinnedVertProg, 1, 0},
    {&CLSID_XPsProxyTexture, &XOglHeld<&XDrawActionProxyTexture>, 1, 0},
    {&CLSID_XPsTextureReference, &XOglTextureReference, 1, 0},
    {&CLSID_XUniformInstance, &XOglUniformInstance, 1, 0},
    {&CLSID_XUniformFloat, &XOglUniformFloat, 1, 0},
    {&CLSID_XUniformVector2f, &XOglUniformVector2f, 1, 0},
    {&CLSID_XUniformVector4f, &XOglUniformVector4f, 1, 0},
    {&CLSID_XUniformShadowMatrix, &XOglHeld<&XDrawActionShadowMatrix>, 1, 0},
    {&CLSID_XUniformMatrix4f, &XOglUniformMatrix4f, 1, 0},
    {&CLSID_XUniformMatrixArray, &XOglUniformMatrixArray, 1, 0},
    {&CLSID_XUniformTime, &XOglUniformTime, 1, 0},
    {&CLSID_XUniformGameTime, &XOglUniformTime, 1, 0},
    {&CLSID_XUniformDRMarker, &XOglUniformDRMarker, 1, 0},
    {&CLSID_XUniformViewMatrix, &XOglUniformView, 1, 0},
    {&CLSID_XUniformViewMatrixInverse, &XOglUniformViewInverse, 1, 0},
    {&CLSID_XUniformWorldViewMatrix, &XOglUniformWorldView, 1, 0},
    {&CLSID_XUniformWorldViewProjectionMatrix, &XOglUniformWorldViewProjection, 1, 0},
    {&CLSID_XUniformWorldSpaceDims, &XOglUniformWorldSpaceDims, 1, 0},
    {&CLSID_XUniformProxy, &XOglHeld<&XDrawActionUniformProxy>, 1, 0},
    {&CLSID_XUniformTextureSize, &XOglHeld<&XDrawActionTextureSize>, 1, 0},
    {nullptr, nullptr, 0, 0},
};

// Registers the table as a method table under the draw action's class. XOglGeometryMethodsNode
// hands the node out, as the node itself is private to this source file.
ComponentRegistryNode g_XOglGeometryMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglGeometryMethods,       0};

}  // namespace

bool XOglAttributeName(const char* pszDataSet, char (&szOut)[257]) {
  // The attribute is the data set's name without its first point; a name
  // longer than 256 characters has no attribute.
  std::memset(szOut, 0, sizeof(szOut));
  // The limit of 256 leaves one byte for the terminator, which the clearing of the buffer has
  // already put there. A refused name leaves an empty string behind.
  const size_t uLength = pszDataSet ? std::strlen(pszDataSet) : 0;
  if (!pszDataSet || uLength > 256) return false;
  const char* pDot = std::strchr(pszDataSet, '.');
  if (!pDot) {
    std::memcpy(szOut, pszDataSet, uLength);
    return true;
  }
  const size_t uHead = static_cast<size_t>(pDot - pszDataSet);
  std::memcpy(szOut, pszDataSet, uHead);
  // Joins the parts on both sides of the first point: "Pos.x" has 3 characters before it and 1
  // after, giving "Posx". Later points are kept, so "a.b.c" becomes "ab.c".
  std::memcpy(szOut + uHead, pDot + 1, uLength - uHead - 1);
  return true;
}

namespace {

// An instance of the library's pair of programs for plain shapes: the world,
// view and projection as "ModelViewProj", depth test less-or-equal with
// depth writes (unless asked without), no culling, and the blend given.
// Null when the programs cannot be found.
XPsShaderInstance* XOglNewPlainShapeShader(const char* pszVertex, const char* pszFragment,
                                           const char* pszName, int32_t eSource, int32_t eDest,
                                           bool bDepthWrite = true) {
  // When the pair of programs is missing, nothing else has been created yet, so there is nothing
  // to release.
  XPsShaderInstance* pInstance = QebNewProgramPairShader(pszVertex, pszFragment);
  if (!pInstance) return nullptr;
  pInstance->m_Name = pszName;
  // Puts an item into one of the instance's lists, named by the field's offset, and gives up the
  // creation reference. The item must not be released again by the code below.
  auto append = [pInstance](uint32_t uOffset, XContainer* pItem) {
    XMFImpl::AppendInterface(pInstance, uOffset, static_cast<IXSerializable*>(pItem));
    pItem->Release();
  };
  auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
  auto* pUniform = XSNewContainer<XUniformInstance>();
  // The name is what XOglUniformInstance looks up, so it has to match the uniform in the vertex
  // program.
  pMatrix->m_Name = "ModelViewProj";
  pUniform->m_Contents = pMatrix;  // the instance takes the reference
  append(QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms), pUniform);
  auto* pDepth = XSNewContainer<XDepthTest>();
  pDepth->SetEnable(true);
  pDepth->SetCompareFunction(kCompareFunctionLessEqual);
  auto* pWrite = XSNewContainer<XZBufferWriteEnable>();
  pWrite->SetEnable(bDepthWrite);
  auto* pCull = XSNewContainer<XCullFace>();
  pCull->SetCullMode(kCullModeOff);
  auto* pBlend = XSNewContainer<XBlendModeGL>();
  pBlend->SetSourceFactor(eSource);
  pBlend->SetDestFactor(eDest);
  // All four states are stated explicitly, so the shader does not inherit depth, culling or
  // blending from whatever was drawn before it.
  for (XContainer* pState : {static_cast<XContainer*>(pDepth), static_cast<XContainer*>(pWrite),
                             static_cast<XContainer*>(pCull), static_cast<XContainer*>(pBlend)}) {
    pState->SetChanged();
    append(QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pState);
  }
  return pInstance;
}

}  // namespace

XPsShaderInstance* XOglDrawAction::GetPlainShader() {
  // The action keeps the creation reference.
  if (!m_pPlainShader)
    m_pPlainShader = XOglNewPlainShapeShader(kPlainVertexProgram, kPlainFragmentProgram, "PlainShapes",
                                             kBlendFactorOne, kBlendFactorZero);
  return m_pPlainShader;
}

XPsShaderInstance* XOglDrawAction::GetTexturedShader() {
  // Blends by source alpha, so transparent parts of the picture let the background through. Depth
  // is still written, unlike in the see-through programs.
  if (!m_pTexturedShader)
    m_pTexturedShader =
        XOglNewPlainShapeShader(kTexturedVertexProgram, kTexturedFragmentProgram, "TexturedPlainShapes",
                                kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha);
  return m_pTexturedShader;
}

XPsShaderInstance* XOglDrawAction::GetSkinnedShader() {
  // Pairs the skinning vertex program with the same fragment program as the plain shader, so a
  // skinned shape is coloured like an unskinned one.
  if (!m_pSkinnedShader)
    m_pSkinnedShader = XOglNewPlainShapeShader(kSkinnedVertexProgram, kPlainFragmentProgram, "SkinnedPlainShapes",
                                               kBlendFactorOne, kBlendFactorZero);
  return m_pSkinnedShader;
}

XPsShaderInstance* XOglDrawAction::GetSeeThroughShader(bool bSkinned, int32_t eSource, int32_t eDest) {
  // One instance for each combination of skinning, source factor and destination factor, since the
  // blend is part of the instance's states. The number of different blends is expected to be small
  // enough for a plain search.
  for (const SeeThroughShader& k : m_SeeThroughShaders)
    if (k.bSkinned == bSkinned && k.eSource == eSource && k.eDest == eDest) return k.pInstance;
  // Made without depth writes, so a see-through surface does not hide what is drawn behind it
  // later.
  XPsShaderInstance* pInstance =
      XOglNewPlainShapeShader(bSkinned ? kSkinnedVertexProgram : kPlainVertexProgram, kSeeThroughFragmentProgram,
                              bSkinned ? "SeeThroughSkinnedShapes" : "SeeThroughPlainShapes", eSource, eDest, false);
  // A program that cannot be made is not looked for again.
  m_SeeThroughShaders.push_back(SeeThroughShader{bSkinned, eSource, eDest, pInstance});
  return pInstance;
}

// Affects lookups made from now on. References already resolved keep their program until it
// changes.
void XOglDrawAction::SetProgramFinder(ProgramFinder pfnFinder) { s_pfnProgramFinder = pfnFinder; }

ComponentRegistryNode* XOglGeometryMethodsNode() { return &g_XOglGeometryMethodsNode; }
