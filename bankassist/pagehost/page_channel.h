// Carries the program's calls into the page and brings their answers back.
//
// Calls travel as JSON messages over one long-lived event stream that the
// page keeps open, or through a carrier of the page's viewer when it offers
// one (the program's own window runs them in the page directly). While the page is blocked inside a synchronous callc, the
// UI thread's calls cannot reach it that way; they are handed to that callc's
// session instead and travel as interim answers of the page's own request, so
// a command's page calls run before the command goes on. A thread that waits
// for an answer keeps serving: the UI thread turns the main loop (a callc from
// the page function being called still runs), any other thread just waits.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bankassist/pagehost/variant.h"

namespace Vantrel::UI {

// The page is gone or the host is closing: the call could not be carried.
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);

struct PageAnswer {
  HRESULT hr = E_FAIL;
  Variant value;
};

// The page's answer {"id", "hr", "value"} to call `id`; nullopt when
// malformed. `error` says what is wrong.
struct ReadAnswer {
  uint64_t id = 0;
  PageAnswer answer;
};
std::optional<ReadAnswer> ReadPageAnswer(const nlohmann::json& body, const ObjectBinder& binder,
                                         std::string* error);

// One synchronous request of the page (a callc) that is still running on the
// UI thread: what the page gets back next, an interim call or the result.
class CallcSession {
 public:
  explicit CallcSession(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  // Threads: any.
  void Push(std::string message);
  void Close();
  // Blocks until the next message for the page; nullopt once closed.
  // Threads: the bridge server's threads.
  std::optional<std::string> WaitNext();

 private:
  const uint64_t id_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::string> outbox_;
  bool closed_ = false;
};

class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  // `uiThread` is the thread that waits by turning the main loop.
  explicit PageChannel(std::thread::id uiThread);
  ~PageChannel();

  // How long the page may stay disconnected before it counts as gone.
  void SetGraceTime(std::chrono::milliseconds grace) { grace_ = grace; }
  // Called once when the page is gone (on a watchdog thread). Set before use.
  void SetOnPageGone(std::function<void()> onGone) { onGone_ = std::move(onGone); }
  // Messages for a free page go to `carrier` (any thread calls it) instead of
  // the event stream; it hands the page's answers to Deliver. Set before use.
  using Carrier = std::function<void(const std::string& message)>;
  void SetCarrier(Carrier carrier) { carrier_ = std::move(carrier); }

  // --- the program's side. Threads: any.
  // Sends `call` (an object with "op" and its fields) and waits for the
  // page's answer. E_POINTER before the page is ready; RPC_E_DISCONNECTED when
  // the page goes away or the channel closes while waiting.
  PageAnswer Call(nlohmann::json call);
  // Sends a notice the page does not answer.
  void Notify(nlohmann::json notice);
  bool IsReady() const;
  // Turns page object numbers into held objects that release themselves.
  ObjectBinder Binder();

  // --- the page's side, driven by the bridge server.
  void SetReady();                // the document is ready for calls
  void Close();                   // fails every waiting call, for good
  // The event stream: one reader at a time; a newer stream replaces an older
  // one. Returns the next message, an empty string after `idle` without
  // one (the caller writes a keep-alive), nullopt when this stream ended.
  uint64_t OpenStream();
  std::optional<std::string> NextStreamMessage(uint64_t stream, std::chrono::milliseconds idle);
  void StreamEnded(uint64_t stream);
  // An answer of the page to call `id`.
  void Deliver(uint64_t id, PageAnswer answer);

  // A callc: posts `run` to the UI thread inside a new session and returns
  // the session, whose WaitNext gives the page its interim calls and finally
  // the JSON answer `run` produced.
  std::shared_ptr<CallcSession> StartCallc(std::function<nlohmann::json()> run);
  std::shared_ptr<CallcSession> FindSession(uint64_t id);

 private:
  struct Pending {
    bool done = false;
    PageAnswer answer;
  };
  PageAnswer Wait(uint64_t id, const std::shared_ptr<Pending>& pending);
  void FailAllPending(HRESULT hr);  // lock_ held
  void Watchdog();

  const std::thread::id uiThread_;
  std::chrono::milliseconds grace_{3000};
  std::function<void()> onGone_;
  Carrier carrier_;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  uint64_t nextId_ = 0;
  std::map<uint64_t, std::shared_ptr<Pending>> pending_;
  std::deque<std::string> streamOutbox_;
  uint64_t stream_ = 0;       // the current stream, 0 when none
  uint64_t lastStream_ = 0;
  std::chrono::steady_clock::time_point lastSeen_;
  bool ready_ = false;
  bool closed_ = false;
  bool gone_ = false;
  std::map<uint64_t, std::weak_ptr<CallcSession>> sessions_;

  // UI thread only: the callc sessions it is inside, innermost last.
  std::vector<std::shared_ptr<CallcSession>> sessionStack_;

  std::thread watchdog_;
};

}  // namespace Vantrel::UI
