// The counted record of an OpenGL object owned by an engine object: its
// kind, its driver name and its owner. The owner's dynamic field
// "OpenGLHandle" holds the counted reference; when the last one goes, the
// driver objects are deleted according to the kind (buffer and texture
// names through the deferred queues of the entry-point table) and the owner
// leaves the manager's owner list.
//
// Owners of vertex streams, geometry and buffer objects (kinds 6, 7, 8)
// expose their handles through XOglResourceOwner; an owner removes its
// resource (XOglApiResourceManager::Remove...) before it is destroyed.
// Render thread only.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XContainer;
class XOglApiResourceManager;

inline constexpr GUID IID_XOglApiResource = {
    0x2E51B6C4, 0x8F0D, 0x4B7A, {0x9A, 0x31, 0x5C, 0x0E, 0x77, 0xD2, 0x41, 0x6B}};

// The handles a drawing object keeps for its driver objects.
struct XOglOwnerHandles {
  struct BufferHandle {
    uint32_t uName = 0;
    uint32_t uOffset = 0;
    uint32_t uStride = 0;
    uint32_t uCount = 0;
  };
  static constexpr uint32_t kMaxBufferHandles = 10;
  uint32_t uTextureName = 0;  // kind 0 (owners that are not images)
  uint32_t uName = 0;         // kind 2
  uint32_t uBufferName = 0;   // kinds 6 and 8
  uint8_t uUploaded = 0;      // kinds 6 and 8
  int32_t iVertexArray = -1;  // kinds 6 and 7
  BufferHandle aHandles[kMaxBufferHandles];  // kind 7
  uint8_t uRebuild = 0;       // kind 7
  uint8_t uKeep = 0;          // kind 0: the first source image's keep byte
};

// Mixed into the engine classes that own such handles.
class XOglResourceOwner {
 public:
  virtual ~XOglResourceOwner() = default;
  virtual XOglOwnerHandles* GetOglHandles() = 0;
};

class XOglApiResource : public QebObject<IXTypedObject, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XOglApiResource)
  QEB_BEGIN_INTERFACE_MAP(XOglApiResource)
  QEB_INTERFACE_ENTRY(IID_XOglApiResource, IXTypedObject)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  enum Kind : int32_t {
    kTexture = 0,
    kUnused = 1,
    kNamed = 2,
    kShader = 3,
    kProgram = 4,
    kFramebuffer = 5,
    kVertexStreams = 6,
    kGeometry = 7,
    kBuffer = 8,
  };

  XOglApiResource(int32_t iKind, uint32_t uName, XContainer* pOwner, XOglApiResourceManager* pManager);
  // The last release: the kind's deletions, then the owner leaves the list.
  ~XOglApiResource() override;

  int32_t GetKind() const { return m_iKind; }
  uint32_t GetName() const { return m_uName; }
  XContainer* GetOwner() const { return m_pOwner; }

 private:
  void ReleaseDriverObjects();

  int32_t m_iKind;
  uint32_t m_uName;
  XContainer* m_pOwner;               // not counted
  // The owner as the object base, whose count can be read while the owner
  // is being destroyed.
  QebObject<IXSerializable, QEB::OnHeapWithID>* m_pOwnerObject;
  XOglApiResourceManager* m_pManager;  // not counted
};
