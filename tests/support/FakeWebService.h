// A web service of our own for tests, on 127.0.0.1: the directory, the
// login (which checks the store ticket it is given) and the requests of
// "ServerDataConfig.txt" (news list and articles, the game configuration,
// statistics, match records, the player profiles "users/<id>"), the web
// analytics batches (kCollectPath) and the maker's statistics (below the
// directory's analytics URL). It records every request. Answers scripted
// with Push come
// first, in order, for the requests they match; everything else gets the
// service's own answer.
//
// The HTTP layer's loopback override points every transfer at GetPort();
// URLs name 127.0.0.1 so that the login may send tickets over plain HTTP.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <netinet/in.h>

#include "tests/qeb/xnet/LoopbackHttpServer.h"

class FakeWebService {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of a header (names compared without case), "" when absent.
    std::string Header(const std::string& name) const {
      for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name)) return value;
      return {};
    }
  };
  struct Article {
    uint32_t uId = 0;
    uint32_t uCreatedAt = 0;
    std::string title;
    std::string content;
  };
  using TicketCheck = std::function<bool(const std::string& identifier, const std::string& ticket)>;

  // The paths of the service, below http://127.0.0.1 (the directory's game
  // URL is kGamePath; the configuration's "BasePath" and "AuthUrl" come
  // after it).
  static constexpr const char* kDirectoryPath = "/directory";
  static constexpr const char* kGamePath = "/game/";
  static constexpr const char* kBasePath = "v1/";
  static constexpr const char* kAuthPath = "auth";
  static constexpr const char* kCollectPath = "/collect/";
  static constexpr const char* kAnalyticsPath = "/analytics/";
  // The identifier of the first match record the service makes.
  static constexpr uint64_t kFirstMatchId = 9000;

  // On 127.0.0.1 and a free port, or on the address and port given (in host
  // order), for a client without the loopback override: the program, whose
  // requests go to port 80 of the URL's host.
  explicit FakeWebService(uint32_t uAddress = INADDR_LOOPBACK, uint16_t uPort = 0)
      : m_uAddress(uAddress), m_Server(uAddress, uPort) {
    m_Server.SetHandler([this](const std::string& raw) { return Answer(Parse(raw)); });
  }

  uint16_t GetPort() const { return m_Server.GetPort(); }
  static std::string Url(const std::string& path) { return "http://127.0.0.1" + path; }
  // The URL on the service's own address (and port, unless 80).
  std::string HostUrl(const std::string& path) const {
    std::string url = "http://" + std::to_string(m_uAddress >> 24) + "." + std::to_string((m_uAddress >> 16) & 255) +
                      "." + std::to_string((m_uAddress >> 8) & 255) + "." + std::to_string(m_uAddress & 255);
    if (GetPort() != 80) url += ":" + std::to_string(GetPort());
    return url + path;
  }
  // Whether the directory's URLs name the service's own address.
  void SetHostInUrls(bool bHost) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bHostInUrls = bHost;
  }
  static std::string BaseUrl() { return Url(std::string(kGamePath) + kBasePath); }

  // The next request whose method is method and whose path begins with
  // pathPrefix gets this answer instead of the service's own.
  void Push(const std::string& method, const std::string& pathPrefix, int iStatus, const std::string& body) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scripted.push_back({method, pathPrefix, iStatus, body});
  }
  // Which tickets the login takes (any nonempty ticket by default).
  void SetTicketCheck(TicketCheck check) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TicketCheck = std::move(check);
  }
  // The articles of a language's news list.
  void SetNews(const std::string& language, std::vector<Article> articles) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_News[language] = std::move(articles);
  }
  void SetGameConfig(const std::string& json) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GameConfig = json;
  }
  // The profile a user id's "users/<id>" GET answers: the last PUT body
  // as the service keeps it (AsStoredProfile), or this, with "identifier"
  // first ({"identifier": "<id>"} for a user the service has not seen).
  void SetProfile(const std::string& identifier, const std::string& json) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Profiles[identifier] = json;
  }
  std::string GetProfile(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Profiles.find(identifier);
    return it != m_Profiles.end() ? it->second : std::string();
  }
  // The token of a user id's nth login (from 1).
  static std::string TokenOf(const std::string& identifier, int iLogin) {
    return "tok-" + identifier + "-" + std::to_string(iLogin);
  }

  // Forgets the recorded requests and the scripted answers.
  void Clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.clear();
    m_Scripted.clear();
  }
  std::vector<Request> GetRequests() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
  }
  // Requests of that method whose path begins with the prefix.
  std::vector<Request> Find(const std::string& method, const std::string& pathPrefix) {
    std::vector<Request> found;
    for (const Request& request : GetRequests())
      if (request.method == method && request.path.compare(0, pathPrefix.size(), pathPrefix) == 0)
        found.push_back(request);
    return found;
  }

  // An uploaded profile as the service keeps it and answers it: the
  // "levels" and "rewards" objects of the upload become lists of entries,
  // {"reference": <name>, "level_data": <value>} and {"reference": <name>}.
  // Members whose values are objects or lists are left out; a text that
  // does not read as such an object stays as it is.
  static std::string AsStoredProfile(const std::string& body) {
    return MembersAsList(MembersAsList(body, "levels", "level_data"), "rewards", nullptr);
  }

  // A JSON string member's value in a flat JSON text ("" when absent).
  static std::string Member(const std::string& json, const std::string& name) {
    const size_t uAt = json.find("\"" + name + "\"");
    if (uAt == std::string::npos) return {};
    const size_t uOpen = json.find('"', json.find(':', uAt) + 1);
    const size_t uClose = uOpen == std::string::npos ? uOpen : json.find('"', uOpen + 1);
    if (uClose == std::string::npos) return {};
    return json.substr(uOpen + 1, uClose - uOpen - 1);
  }

 private:
  struct Scripted {
    std::string method;
    std::string prefix;
    int iStatus;
    std::string body;
  };

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  }

  // The object member key of json as a list of entries (see
  // AsStoredProfile); json itself when it has no such object.
  static std::string MembersAsList(const std::string& json, const char* pszKey, const char* pszValueName) {
    constexpr const char* kSpace = " \t\r\n";
    const std::string quoted = "\"" + std::string(pszKey) + "\"";
    const size_t uKey = json.find(quoted);
    if (uKey == std::string::npos) return json;
    size_t p = json.find_first_not_of(kSpace, uKey + quoted.size());
    if (p == std::string::npos || json[p] != ':') return json;
    p = json.find_first_not_of(kSpace, p + 1);
    if (p == std::string::npos || json[p] != '{') return json;
    const size_t uOpen = p++;
    std::string list = "[";
    for (;;) {
      p = json.find_first_not_of(" \t\r\n,", p);
      if (p == std::string::npos) return json;
      if (json[p] == '}') break;
      std::string name, value;
      if (json[p] != '"' || !ReadRawString(json, p, name)) return json;
      p = json.find_first_not_of(kSpace, p);
      if (p == std::string::npos || json[p] != ':') return json;
      p = json.find_first_not_of(kSpace, p + 1);
      if (p == std::string::npos) return json;
      if (json[p] == '{' || json[p] == '[') {
        if (!SkipNested(json, p)) return json;
        continue;
      }
      if (json[p] == '"') {
        if (!ReadRawString(json, p, value)) return json;
      } else {
        const size_t uEnd = json.find_first_of(",}", p);
        if (uEnd == std::string::npos) return json;
        value = json.substr(p, json.find_last_not_of(kSpace, uEnd - 1) + 1 - p);
        p = uEnd;
      }
      if (list.size() > 1) list += ", ";
      list += "{\"reference\": \"" + name + "\"";
      if (pszValueName != nullptr) list += ", \"" + std::string(pszValueName) + "\": \"" + value + "\"";
      list += "}";
    }
    return json.substr(0, uOpen) + list + "]" + json.substr(p + 1);
  }
  // The text of the JSON string at p (its opening quote), escapes as they
  // stand; p moves past its closing quote.
  static bool ReadRawString(const std::string& json, size_t& p, std::string& text) {
    size_t q = p + 1;
    while (q < json.size() && json[q] != '"') q += json[q] == '\\' ? 2 : 1;
    if (q >= json.size()) return false;
    text = json.substr(p + 1, q - p - 1);
    p = q + 1;
    return true;
  }
  // Moves p past the object or list that begins there.
  static bool SkipNested(const std::string& json, size_t& p) {
    int iDepth = 0;
    while (p < json.size()) {
      const char c = json[p];
      if (c == '"') {
        std::string ignored;
        if (!ReadRawString(json, p, ignored)) return false;
        continue;
      }
      ++p;
      if (c == '{' || c == '[') ++iDepth;
      if ((c == '}' || c == ']') && --iDepth == 0) return true;
    }
    return false;
  }

  static Request Parse(const std::string& raw) {
    Request request;
    const size_t uEnd = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, uEnd);
    if (uEnd != std::string::npos) request.body = raw.substr(uEnd + 4);
    size_t uLine = head.find("\r\n");
    const std::string first = head.substr(0, uLine);
    const size_t uSpace = first.find(' ');
    request.method = first.substr(0, uSpace);
    if (uSpace != std::string::npos) request.path = first.substr(uSpace + 1, first.find(' ', uSpace + 1) - uSpace - 1);
    while (uLine != std::string::npos) {
      const size_t uNext = head.find("\r\n", uLine + 2);
      const std::string line = head.substr(uLine + 2, uNext == std::string::npos ? std::string::npos : uNext - uLine - 2);
      const size_t uColon = line.find(':');
      if (uColon != std::string::npos) {
        size_t uValue = uColon + 1;
        while (uValue < line.size() && line[uValue] == ' ') ++uValue;
        request.headers.emplace_back(line.substr(0, uColon), line.substr(uValue));
      }
      uLine = uNext;
    }
    return request;
  }

  std::string Answer(const Request& request) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.push_back(request);
    for (auto it = m_Scripted.begin(); it != m_Scripted.end(); ++it) {
      if (it->method != request.method || request.path.compare(0, it->prefix.size(), it->prefix) != 0) continue;
      const std::string response = LoopbackHttpServer::Response(it->iStatus, it->body);
      m_Scripted.erase(it);
      return response;
    }
    const auto [iStatus, body] = OwnAnswer(request);
    return LoopbackHttpServer::Response(iStatus, body, "Content-type: application/json\r\n");
  }

  std::pair<int, std::string> OwnAnswer(const Request& request) {
    const std::string base = std::string(kGamePath) + kBasePath;
    if (request.method == "GET" && request.path == kDirectoryPath)
      return {200, "{\"game\": {\"url\": \"" + (m_bHostInUrls ? HostUrl(kGamePath) : Url(kGamePath)) +
                       "\"}, \"analytics\": {\"url\": \"" +
                       (m_bHostInUrls ? HostUrl(kAnalyticsPath) : Url(kAnalyticsPath)) + "\"}}"};
    if (request.method == "POST" && request.path == base + kAuthPath) {
      const std::string identifier = Member(request.body, "identifier");
      const std::string ticket = Member(request.body, "ticket");
      const bool bTaken = m_TicketCheck ? m_TicketCheck(identifier, ticket) : !ticket.empty();
      if (identifier.empty() || !bTaken) return {401, "{\"error\": \"unknown ticket\"}"};
      const int iLogin = ++m_Logins[identifier];
      return {201, "{\"result\": {\"token\": \"" + TokenOf(identifier, iLogin) + "\", \"player_id\": 42}}"};
    }
    // Both analytics services take whatever they are sent.
    if (request.method == "POST" && (request.path.compare(0, std::strlen(kCollectPath), kCollectPath) == 0 ||
                                     request.path.compare(0, std::strlen(kAnalyticsPath), kAnalyticsPath) == 0))
      return {200, "{}"};
    if (request.path.compare(0, base.size(), base) != 0) return {404, "{}"};
    // Every request of the game carries the bearer token of a login.
    const std::string auth = request.Header("Authorization");
    if (auth.compare(0, 12, "Bearer {tok-") != 0 || auth.back() != '}') return {401, "{}"};
    const std::string path = request.path.substr(base.size());
    if (request.method == "GET" && path.compare(0, 14, "news?language=") == 0) {
      std::string list = "[";
      for (const Article& article : m_News[path.substr(14)]) {
        if (list.size() > 1) list += ", ";
        list += "{\"id\": " + std::to_string(article.uId) + ", \"created_at\": " +
                std::to_string(article.uCreatedAt) + ", \"title\": \"" + article.title + "\"}";
      }
      return {200, list + "]"};
    }
    if (request.method == "GET" && path.compare(0, 5, "news/") == 0) {
      const uint32_t uId = static_cast<uint32_t>(std::strtoul(path.c_str() + 5, nullptr, 10));
      for (const auto& [language, articles] : m_News)
        for (const Article& article : articles)
          if (article.uId == uId) return {200, "{\"script_content\": \"" + article.content + "\"}"};
      return {404, "{}"};
    }
    if (request.method == "GET" && path == "config") return {200, m_GameConfig};
    // Match records: created with an identifier of the service's own,
    // updated and read back by it.
    if (request.method == "POST" && path == "matches") {
      const std::string identifier = std::to_string(kFirstMatchId + m_Matches.size());
      m_Matches[identifier] = request.body;
      return {201, "{\"identifier\": \"" + identifier + "\"}"};
    }
    if ((request.method == "PUT" || request.method == "GET") && path.compare(0, 8, "matches/") == 0)
      return {200, "{\"identifier\": \"" + path.substr(8) + "\", \"state\": \"recorded\"}"};
    if (path.compare(0, 6, "users/") == 0) {
      const std::string identifier = path.substr(6);
      if (request.method == "PUT") {
        m_Profiles[identifier] = AsStoredProfile(request.body);
        return {200, "{}"};
      }
      if (request.method == "GET") {
        const std::string stored = m_Profiles.count(identifier) != 0 ? m_Profiles[identifier] : "{}";
        const size_t uOpen = stored.find('{');
        const std::string rest = uOpen != std::string::npos ? stored.substr(uOpen + 1) : "}";
        const bool bEmpty = rest.find_first_not_of(" \t\r\n") == std::string::npos ||
                            rest[rest.find_first_not_of(" \t\r\n")] == '}';
        return {200, "{\"identifier\": \"" + identifier + "\"" + (bEmpty ? "" : ", ") + rest};
      }
    }
    if (request.method == "GET" && path == "stats")
      return {200, "{\"online_users\": 3, \"online_ranked_matches\": 1, \"online_unranked_matches\": 2}"};
    return {404, "{}"};
  }

  const uint32_t m_uAddress;
  std::mutex m_Mutex;
  std::deque<Scripted> m_Scripted;
  TicketCheck m_TicketCheck;
  std::map<std::string, std::vector<Article>> m_News;
  std::map<std::string, int> m_Logins;
  std::map<std::string, std::string> m_Matches;
  std::map<std::string, std::string> m_Profiles;
  bool m_bHostInUrls = false;
  std::string m_GameConfig = "{\"motd\": \"hello\"}";
  std::vector<Request> m_Requests;
  // Last, so that its thread stops before the rest goes.
  LoopbackHttpServer m_Server;
};
