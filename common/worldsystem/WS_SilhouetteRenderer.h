// Mouse picking for the world editor: on request every node of the current
// scene graph is drawn into the off-screen pass "EditorMouseSelection" in a
// flat colour that encodes its mouse-selection id, the picture is read back
// in the next update, and the node under the mouse is handed to the
// requester (null over empty background). A pick completes one frame after
// it was asked for. Editor run modes only; main thread, with the render
// manager's context current (the read-back waits for the GPU).
//
// Colour key: the low 16 bits u of the id draw as ((u & 255) / 255,
// (u >> 8) / 255, 1, 1), so a pixel's red and green bytes read as a
// little-endian u16 give the id back; 0 is no node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/worldsystem/WS_SGNodeBase.h"

class ScenePass;
class SceneScript;
class WS_SceneGraph;

struct WS_SilhouettePickRequest {
  float m_fMouseX = 0.0f;  // pixels of the view
  float m_fMouseY = 0.0f;  // pixels of the view, counted from the top
  std::function<void(WS_SGNodeBase*)> m_Callback;
};

class WS_SilhouetteRenderer {
 public:
  static constexpr const char* kSelectionPass = "EditorMouseSelection";
  static constexpr const char* kSelectionLayer = "EditorMouseSelection:PPL_MOUSE_SELECTION";
  static constexpr const char* kEditorPass = "WorldEditor";
  // The world system's scene-layer slot that holds the selection layer;
  // a node's tier slot takes it while the node draws its silhouette.
  static constexpr int32_t kSelectionSlot = 13;
  static constexpr const char* kDebugFileName = "DEBUG_MOUSE_SELECTION.bmp";

  WS_SilhouetteRenderer() = default;
  ~WS_SilhouetteRenderer() { Reset(); }
  WS_SilhouetteRenderer(const WS_SilhouetteRenderer&) = delete;
  WS_SilhouetteRenderer& operator=(const WS_SilhouetteRenderer&) = delete;

  // The selection pass takes the editor pass's viewport and its target that
  // size; the read-back buffer is made anew (zeroed); an empty request
  // (mouse (0, 0), a callback that does nothing) is installed and a draw
  // requested.
  void Resize();
  // Copies the request and asks for a draw at the next update.
  void RequestPick(const WS_SilhouettePickRequest& request);
  // Once per edit-time render: reads back and picks when the silhouettes
  // were drawn last frame, then draws them when a draw is requested.
  void Update();
  // Both flags cleared, the buffer freed, the callback emptied.
  void Reset();
  // No pick in progress: the pass is off and no draw is asked for. The
  // editor view asks for picks only then.
  bool IsIdle() const;

  // The key colour of a selection id.
  static WS_Colour ColourOf(uint32_t uSelectionUID);
  // The node the id names in the graph (slots in order): a node inside a
  // prefab gives the prefab node. Null for id 0 or an id nothing holds.
  static WS_SGNodeBase* FindBySelectionID(const WS_SceneGraph& graph, uint32_t uID);

  bool IsRenderRequested() const { return m_bRenderRequested; }
  uint32_t GetWidth() const { return m_uWidth; }
  uint32_t GetHeight() const { return m_uHeight; }
  // The last picture read back (width x height x 4 bytes, bottom row first).
  const uint8_t* GetPixels() const { return m_pPixels.get(); }
  const WS_SilhouettePickRequest& GetRequest() const { return m_Request; }

 private:
  ScenePass* FindSelectionPass();
  void DrawSilhouettes();
  void DrawNode(WS_SGNodeBase* pNode);
  void ReadBackAndPick();
  static WS_SGNodeBase* Search(WS_SGNodeBase* pNode, uint32_t uID);

  bool m_bPassFound = false;
  bool m_bRenderRequested = false;
  WS_SilhouettePickRequest m_Request;
  ScenePass* m_pSelectionPass = nullptr;
  // The script m_pSelectionPass belongs to: a script installed since has
  // passes of its own.
  const SceneScript* m_pPassScript = nullptr;
  std::unique_ptr<uint8_t[]> m_pPixels;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
};
