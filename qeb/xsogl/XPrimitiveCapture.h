// The primitive system's capture: groups of primitives (or one 3-D object)
// drawn once into a free rectangle of the scratch pass's surface and shown
// from there as a textured quad in later frames. A guillotine tree hands
// out the rectangles; the surface is cleared once after a reset and a
// released rectangle is erased by drawing transparent black over it.
// Main thread only, but for the queue of nodes other threads hand back.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class XCamera;

class SceneScript;
class ScenePass;
class SceneLayer;

// One rectangle of the capture surface, in surface pixels.
struct CXPrimitiveCaptureNode {
  bool m_bInUse = false;
  float m_fX = 0.0f, m_fY = 0.0f, m_fW = 0.0f, m_fH = 0.0f;
  CXPrimitiveCaptureNode* m_pLeftChild = nullptr;
  CXPrimitiveCaptureNode* m_pRightChild = nullptr;
  CXPrimitiveCaptureNode* m_pParent = nullptr;
  // Bounds of the captured content: centre x, centre y, width, height.
  float m_afBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Drawn through the 3-D scratch camera, whose picture is not mirrored as
  // the 2-D camera's is (see XPrimitiveSystem::GetCaptureUV).
  bool m_b3D = false;

  bool IsLeaf() const { return !m_pLeftChild && !m_pRightChild; }
};

// Splits free space in two at every allocation.
class CXPrimitiveCaptureTree {
 public:
  CXPrimitiveCaptureTree() = default;
  ~CXPrimitiveCaptureTree();
  CXPrimitiveCaptureTree(const CXPrimitiveCaptureTree&) = delete;
  CXPrimitiveCaptureTree& operator=(const CXPrimitiveCaptureTree&) = delete;

  // A side below 256 is reported and refused.
  bool Initialise(float fWidth, float fHeight);
  // A free node of exactly w x h, or null (no room, a zero side, no root).
  CXPrimitiveCaptureNode* Insert(float fWidth, float fHeight);
  // Frees the node and merges free leaf pairs back up the tree. A node
  // that is not in the tree (its tree was reset or destroyed while an item
  // still held it) is left alone: it is never read.
  void Release(CXPrimitiveCaptureNode* pNode);
  // Whether the node is one of this tree's (found from the root, the node
  // itself never read).
  bool Holds(const CXPrimitiveCaptureNode* pNode) const;
  bool Reset();
  const CXPrimitiveCaptureNode* GetRoot() const { return m_pRoot; }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }

 private:
  CXPrimitiveCaptureNode* m_pRoot = nullptr;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
};

class XPrimitiveCapture {
 public:
  XPrimitiveCapture() = default;
  ~XPrimitiveCapture();
  XPrimitiveCapture(const XPrimitiveCapture&) = delete;
  XPrimitiveCapture& operator=(const XPrimitiveCapture&) = delete;

  // Finds the pass and its two layers in the script and sizes the tree by
  // the pass's surface. Each missing piece is reported and leaves the
  // capture uninitialised. Does nothing once initialised. The 2-D layer
  // gets the orthographic scratch camera (the surface, centred), the 3-D
  // layer the perspective one (near 1, far 10000, the surface's aspect).
  bool Initialise(SceneScript* pScript, const char* pszPass, const char* pszLayer2D, const char* pszLayer3D);
  bool IsInitialised() const { return m_bInitialised; }
  void Reset();
  // The frame's tick: the surface is cleared in the frame after a reset
  // only.
  void Tick();
  CXPrimitiveCaptureNode* AllocateNode(float fWidth, float fHeight) { return m_Tree.Insert(fWidth, fHeight); }
  void ReleaseNode(CXPrimitiveCaptureNode* pNode) { m_Tree.Release(pNode); }
  // Nodes handed back by other threads, released on the main thread once
  // no record reads them (XPrimitiveSystem::DrawCapture). Any thread may
  // queue; a reset forgets the queue with the nodes it held.
  void QueueRelease(CXPrimitiveCaptureNode* pNode);
  std::vector<CXPrimitiveCaptureNode*> TakeQueuedReleases();
  size_t GetQueuedReleaseCount() const;
  bool HoldsNode(const CXPrimitiveCaptureNode* pNode) const { return m_Tree.Holds(pNode); }
  void SetCurrentNode(CXPrimitiveCaptureNode* pNode) { m_pCurrentNode = pNode; }
  CXPrimitiveCaptureNode* GetCurrentNode() const { return m_pCurrentNode; }
  void SetCurrentRect(float fX, float fY, float fW, float fH);
  const float* GetCurrentRect() const { return m_afRect; }
  bool IsCapturing() const { return m_bCapturing; }
  void SetCapturing(bool bOn) { m_bCapturing = bOn; }
  // The scratch surface's texture (0 until the back-end tells it).
  uint32_t GetSurfaceTexture() const { return m_uSurfaceTexture; }
  void SetSurfaceTexture(uint32_t uTexture) { m_uSurfaceTexture = uTexture; }
  float GetSurfaceWidth() const { return m_Tree.GetWidth(); }
  float GetSurfaceHeight() const { return m_Tree.GetHeight(); }
  int32_t GetLayer2DIndex() const { return m_iLayer2D; }
  int32_t GetLayer3DIndex() const { return m_iLayer3D; }
  ScenePass* GetPass() const { return m_pPass; }
  const std::string& GetPassName() const { return m_strPass; }
  // The 3-D scratch camera's half angle in radians.
  float GetHalfAngle3D() const { return (m_fFieldOfView3D / 2.0f) * 3.1415927f / 180.0f; }
  // The 3-D scratch camera's field of view in degrees.
  float GetFieldOfView3D() const { return m_fFieldOfView3D; }
  CXPrimitiveCaptureTree& GetTree() { return m_Tree; }
  XCamera* GetScratchCamera() const { return m_pScratchCamera; }
  XCamera* GetScratchCamera3D() const { return m_pScratchCamera3D; }
  SceneLayer* GetLayer3D() const { return m_pLayer3D; }

 private:
  bool m_bInitialised = false;
  bool m_bCapturing = false;
  bool m_bPassRan = false;
  std::string m_strPass, m_strLayer2D, m_strLayer3D;
  ScenePass* m_pPass = nullptr;
  SceneLayer* m_pLayer2D = nullptr;
  SceneLayer* m_pLayer3D = nullptr;
  int32_t m_iLayer2D = -1, m_iLayer3D = -1;
  CXPrimitiveCaptureTree m_Tree;
  CXPrimitiveCaptureNode* m_pCurrentNode = nullptr;
  float m_afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  uint32_t m_uSurfaceTexture = 0;
  float m_fFieldOfView3D = 20.87f;
  XCamera* m_pScratchCamera = nullptr;    // one reference
  XCamera* m_pScratchCamera3D = nullptr;  // one reference
  mutable std::mutex m_QueueLock;
  std::vector<CXPrimitiveCaptureNode*> m_QueuedReleases;  // under m_QueueLock
};
