// The game's option tree: one script data tree of developer and tuning
// options, filled by the command line, merged with the options file and read
// everywhere by dotted path through typed getters. A leading "?" marks an
// optional key, a leading "+" a required one.
//
// Read operations answer an engine result code: success, or a failure when
// the key is missing or malformed, in which case the output is untouched.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class XString;

class GameOptions {
 public:
  // Makes a new empty tree (releasing any previous one).
  static void Create();
  // Merges a file: each top-level entry of the file replaces the tree's
  // entry of the same name. A file that yields no tree is reported and
  // changes nothing. Answers whether the file was merged.
  static bool Load(const char* pszPath);
  // Merges an already parsed tree the same way.
  static void Merge(const QebScript::Datum* pFile);
  static void Release();

  // The options tree (null: no options loaded).
  static void SetOptions(QebScript::Datum* pOptions);
  static QebScript::Datum* GetOptions();
  // Grows with every set and every merge.
  static uint32_t GetChangeCount();

  // Without a tree: S_FALSE, output unchanged.
  static HRESULT GetBool(const char* pszPath, bool& bOut);
  static HRESULT GetInt(const char* pszPath, int32_t& iOut);
  static HRESULT GetUint(const char* pszPath, uint32_t& uOut);
  static HRESULT GetFloat(const char* pszPath, float& fOut);
  // A float of a section's key; unchanged when missing.
  static HRESULT GetFloat(const char* pszSection, const char* pszKey, float& fOut);
  static HRESULT GetText(const char* pszPath, XString& out);
  // Nodes with children "x", "y" (and "z").
  static HRESULT GetVector2(const char* pszPath, float (&afOut)[2]);
  static HRESULT GetVector3(const char* pszPath, float (&afOut)[3]);
  static HRESULT GetDatum(const char* pszPath, QebScript::Datum*& pOut);

  static void SetBool(const char* pszPath, bool bValue);
  static void SetInt(const char* pszPath, int32_t iValue);
  static void SetUint(const char* pszPath, uint32_t uValue);
  static void SetFloat(const char* pszPath, float fValue);
  static void SetText(const char* pszPath, const char* pszText);
  static void SetDatum(const char* pszPath, QebScript::Datum* pValue);

  // "?RandomSeed" when present, else the draw modulo 0x7FFF.
  static uint32_t GetRandomSeed(uint32_t uDraw);
  // False when "?LoadLandscapeOverride" exists; else "AutoBakeWorld" (true
  // without a tree or the key).
  static bool GetAutoBakeWorld();
  static bool IsDesignerMode();

  // Values under the "Camera" node, looked up with up to four names (null:
  // not given): a is followed without fallback; b only when it exists; c
  // falls back to the parent remembered before b, then to that parent
  // itself; d only when it exists. The node lookup is cached until the tree
  // changes. Output unchanged on failure.
  static HRESULT GetCameraBool(const char* a, const char* b, const char* c, const char* d, bool& bOut);
  static HRESULT GetCameraInt(const char* a, const char* b, const char* c, const char* d, int32_t& iOut);
  static HRESULT GetCameraFloat(const char* a, const char* b, const char* c, const char* d, float& fOut);
  // The text under the "Interest" node at up to four components (cached
  // like the camera node). The interest levels turn it into a value.
  static HRESULT GetInterestText(const char* a, const char* b, const char* c, const char* d, XString& out);
  // The equipment whose name equals "AIDebugWeapon" exactly; "Nothing"
  // (35) when the key is missing or names no equipment.
  static int32_t GetAIDebugWeapon();
  // "DesignerPower" (its absence is reported; 0 then).
  static int32_t GetDesignerPower();
  // How often the camera and interest nodes were looked up afresh.
  static uint32_t GetNodeCacheMisses();
};
