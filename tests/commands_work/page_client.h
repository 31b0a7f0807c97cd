// The page's side of the script bridge, played by the test: it keeps the
// event stream open, records every call of the program into the page and
// answers it, answers message boxes with a chosen button, and sends callc
// and asyncallc as the page's script does.
//
// Threads: construct, call and wait on the test's (UI) thread; the waits turn
// the main loop, as the page host's UI thread must keep serving.
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace Vantrel::Testing {

class PageClient {
 public:
  // `pageUrl`: http://127.0.0.1:<port>/<token>/<program>/<page>.
  explicit PageClient(const std::string& pageUrl);
  ~PageClient();

  // Opens the event stream and tells the program the document is ready.
  void Connect();

  // window.external.asyncallc(callback, args...): the callback's value comes
  // back through WaitCallback. Returns the callback's number.
  uint64_t AsyncCall(const std::vector<nlohmann::json>& args);
  // The callback's value, nothing when it did not come within the time.
  std::optional<nlohmann::json> WaitCallback(uint64_t ref, std::chrono::seconds limit = std::chrono::seconds(20));
  // window.external.callc(args...): the result value.
  nlohmann::json CallC(const std::vector<nlohmann::json>& args);

  // The page calls so far, as "name(arg, ...)" in script order.
  std::vector<std::string> Calls();
  // The message boxes so far (their JSON requests).
  std::vector<nlohmann::json> Dialogs();
  std::atomic<int> dialogAnswer{1};

 private:
  nlohmann::json Post(const std::string& path, const nlohmann::json& body);
  void ReadEvents();
  nlohmann::json Perform(const nlohmann::json& call);

  std::string host_;
  int port_ = 0;
  std::string base_;  // /<token>/bridge/
  std::unique_ptr<httplib::Client> streamClient_;
  std::thread stream_;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::vector<std::string> calls_;
  std::vector<nlohmann::json> dialogs_;
  std::map<uint64_t, nlohmann::json> callbacks_;
  uint64_t nextRef_ = 1000;
};

// Bridge values as JSON: a text, an integer, a boolean.
nlohmann::json Text(const std::string& utf8);
nlohmann::json Int(int32_t value);
nlohmann::json Bool(bool value);

}  // namespace Vantrel::Testing
