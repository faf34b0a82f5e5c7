// The front end's flow graph: the screens and their links, loaded once from
// the flow file at start-up. This build reads and checks the file (its
// header, its items and their kinds, the start item); the items' own
// contents and the flow processor come later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cVI2_RFlowSystem {
 public:
  enum ItemType : uint32_t {
    FLOW_TYPE_SCENE = 10001,
    FLOW_TYPE_QUESTION = 10002,
    FLOW_TYPE_START = 10003,
    FLOW_TYPE_LINK = 10004,
    FLOW_TYPE_PLUG = 10005,
    FLOW_TYPE_EXCEPTION = 10006,
  };
  static constexpr uint32_t kMaxItems = 4096;

  struct Item {
    uint32_t uId = 0;  // type in the high 16 bits, index in the low 16 bits
    uint32_t GetType() const { return uId >> 16; }
  };

  // Reads the flow file through the default storage; false (with the reason
  // in GetError) when it cannot be read, does not parse, is too new, holds an
  // item of an unknown kind, an index used twice or beyond 4096, or has no
  // start item.
  bool Initialise(const char* pszPath);
  // Parses the flow file's text; as Initialise.
  bool LoadFromText(const std::string& strText, const std::string& strName);
  void Shutdown();

  bool IsInitialised() const { return m_bInitialised; }
  const std::string& GetFilename() const { return m_Filename; }
  const std::vector<Item>& GetItems() const { return m_Items; }
  const Item* GetStartItem() const;
  uint32_t CountItemsOfType(uint32_t uType) const;
  const std::string& GetError() const { return m_strError; }

  // The flow's logic pass (one per counted UI tick) and render pass. The
  // flow processor comes later: until then no scene is stepped or drawn,
  // and the passes only count.
  bool Update(float fTime, float fStep, int32_t iPaused);
  bool Render(float fStep, int32_t iFlag);
  uint32_t GetUpdateCount() const { return m_uUpdates; }
  uint32_t GetRenderCount() const { return m_uRenders; }

 private:
  bool Parse(const std::string& strText, const std::string& strName);
  bool Fail(const std::string& strError);

  bool m_bInitialised = false;
  std::string m_Filename;
  std::vector<Item> m_Items;
  int32_t m_iStart = -1;
  std::string m_strError;
  uint32_t m_uUpdates = 0;
  uint32_t m_uRenders = 0;
};

// The flow system of the process.
extern cVI2_RFlowSystem gRFlowSystem;
