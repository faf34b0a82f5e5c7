// The resource kinds that add little to cRM_Resource: 3-D scenes and
// animations, sounds (sample or stream), 2-D menu files, editor libraries
// and videos.
#pragma once

#include <string>

#include "common/ui/cRM_Resource.h"

class IXUnknown;

// A scene is read from the resource list, or made by the program itself (a
// creature posing with a weapon): such a scene is marked as made, named
// after its mesh and holds the engine instance it shows (counted).
class cRM_Scene : public cRM_Resource {
 public:
  cRM_Scene() = default;
  ~cRM_Scene() override;
  bool IsMade() const { return m_bMade; }
  void SetMade(bool bMade) { m_bMade = bMade; }
  // Takes a reference to the instance (dropping the one held).
  void SetContent(IXUnknown* pContent);
  IXUnknown* GetContent() const { return m_pContent; }
  void ReleaseContent();

 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;

 private:
  bool m_bMade = false;
  IXUnknown* m_pContent = nullptr;
};
class cRM_Animation : public cRM_Resource {
 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;
};
class cRM_Video : public cRM_Resource {
 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;
};

class cRM_Sound : public cRM_Resource {
 public:
  void Reset() override;
  bool IsStream() const { return m_bStream; }
  void SetStream(bool bStream) { m_bStream = bStream; }

 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;

 private:
  bool m_bStream = false;
};

// Menu files live in the "<MENU>" folder rather than under the UI root.
class cRM_Menu : public cRM_Resource {
 public:
  bool LoadRaw() override;

 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;
};

class cRM_Lib : public cRM_Resource {
 public:
  const char* GetName() const override { return m_strLibName.c_str(); }
  void SetName(const char* pszName) override { m_strLibName = pszName ? pszName : ""; }
  void Reset() override;
  const std::string& GetDescription() const { return m_strLibDesc; }
  void SetDescription(const std::string& strDesc) { m_strLibDesc = strDesc; }

 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;

 private:
  std::string m_strLibName;
  std::string m_strLibDesc;
};
