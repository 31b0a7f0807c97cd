/*
 * Carries the program's calls into the page and brings the answers back. Call gives each call an
 * id and a Pending entry, then sends it one of three ways: through the innermost callc session on
 * the UI thread, through the carrier, or into the event stream's outbox. The caller waits until
 * Deliver, Close, StreamEnded or the watchdog marks the entry done. One mutex, lock_, guards the
 * shared state; changed_ wakes waiting threads, stream readers and the watchdog, and an empty task
 * posted to the main loop wakes the UI thread. CallcSession is a separate mailbox for each callc,
 * with its own lock.
 */
#include "bankassist/pagehost/page_channel.h"

#include "platform/mainloop.h"

namespace Vantrel::UI {

using namespace std::chrono_literals;

void CallcSession::Push(std::string message) {
  {
    std::lock_guard lock(lock_);
    outbox_.push_back(std::move(message));
  }
  ready_.notify_all();
}

void CallcSession::Close() {
  {
    std::lock_guard lock(lock_);
    closed_ = true;
  }
  ready_.notify_all();
}

std::optional<std::string> CallcSession::WaitNext() {
  std::unique_lock lock(lock_);
  // Messages queued before Close are still handed out; nullopt comes only once the outbox is empty
  // and the session is closed.
  ready_.wait(lock, [&] { return !outbox_.empty() || closed_; });
  if (outbox_.empty()) return std::nullopt;
  std::string next = std::move(outbox_.front());
  outbox_.pop_front();
  return next;
}

namespace {

// A page object held by the program; the page may drop it once the last
// copy here is gone.
class PageObject : public ScriptObject {
 public:
  PageObject(uint64_t ref, std::weak_ptr<PageChannel> channel)
      : ref_(ref), channel_(std::move(channel)) {}
  // The release notice is sent only while the channel still exists, and Notify drops it when the
  // channel is closed, gone or not ready.
  ~PageObject() override {
    if (auto channel = channel_.lock()) channel->Notify({{"op", "release"}, {"ref", ref_}});
  }
  uint64_t Ref() const override { return ref_; }

 private:
  const uint64_t ref_;
  std::weak_ptr<PageChannel> channel_;
};

}  // namespace

std::optional<ReadAnswer> ReadPageAnswer(const nlohmann::json& body, const ObjectBinder& binder,
                                         std::string* error) {
  if (!body.is_object()) {
    *error = "the answer is not a JSON object";
    return std::nullopt;
  }
  // "value" is optional; without it the answer keeps a default Variant.
  auto id = body.find("id"), hr = body.find("hr"), given = body.find("value");
  if (id == body.end() || hr == body.end() || !id->is_number_unsigned() ||
      !hr->is_number_integer()) {
    *error = "id or hr missing";
    return std::nullopt;
  }
  ReadAnswer read;
  read.id = id->get<uint64_t>();
  read.answer.hr = static_cast<HRESULT>(hr->get<int64_t>());
  if (given != body.end()) {
    auto value = VariantFromJson(*given, binder);
    if (!value) {
      *error = "the value is malformed";
      return std::nullopt;
    }
    read.answer.value = std::move(*value);
  }
  return read;
}

PageChannel::PageChannel(std::thread::id uiThread)
    : uiThread_(uiThread), lastSeen_(std::chrono::steady_clock::now()) {
  // The thread uses this, so the destructor first calls Close, which sets closed_ and ends the
  // loop, and only then joins.
  watchdog_ = std::thread([this] { Watchdog(); });
}

PageChannel::~PageChannel() {
  Close();
  if (watchdog_.joinable()) watchdog_.join();
}

ObjectBinder PageChannel::Binder() {
  // Held objects keep only a weak reference, so they never keep the channel alive; this needs the
  // channel to be owned by a shared_ptr.
  std::weak_ptr<PageChannel> self = weak_from_this();
  return [self](uint64_t ref) -> std::shared_ptr<ScriptObject> {
    return std::make_shared<PageObject>(ref, self);
  };
}

bool PageChannel::IsReady() const {
  std::lock_guard lock(lock_);
  return ready_ && !closed_ && !gone_;
}

PageAnswer PageChannel::Call(nlohmann::json call) {
  auto pending = std::make_shared<Pending>();
  uint64_t id;
  std::shared_ptr<CallcSession> session;
  const bool onUiThread = std::this_thread::get_id() == uiThread_;
  // sessionStack_ is read without lock_ because only the UI thread touches it.
  if (onUiThread && !sessionStack_.empty()) session = sessionStack_.back();
  {
    std::lock_guard lock(lock_);
    if (closed_ || gone_) return {RPC_E_DISCONNECTED, {}};
    if (!ready_) return {E_POINTER, {}};
    // nextId_ also numbers callc sessions, so call ids and session ids never collide.
    id = ++nextId_;
    call["id"] = id;
    pending_[id] = pending;
    if (session) {
      call["kind"] = "call";
      call["session"] = session->id();
    } else if (!carrier_) {
      // Stream messages are queued under the lock, so they keep their order. Session pushes and
      // carrier calls happen after the lock is released.
      streamOutbox_.push_back(call.dump());
    }
  }
  if (session) {
    session->Push(call.dump());
  } else if (carrier_) {
    carrier_(call.dump());
  }
  // Wakes a stream reader blocked in NextStreamMessage.
  changed_.notify_all();
  return Wait(id, pending);
}

PageAnswer PageChannel::Wait(uint64_t id, const std::shared_ptr<Pending>& pending) {
  if (std::this_thread::get_id() != uiThread_) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return pending->done; });
    // The waiter removes its own entry; Deliver and FailAllPending only mark it done.
    pending_.erase(id);
    return std::move(pending->answer);
  }
  // The UI thread keeps serving its loop, as a thread inside SendMessageW
  // serves the messages sent to it; Deliver wakes it with an empty task.
  for (;;) {
    {
      std::lock_guard lock(lock_);
      if (pending->done) {
        pending_.erase(id);
        return std::move(pending->answer);
      }
    }
    // Serving the loop lets a callc from the page run while the UI thread waits.
    if (!Platform::WaitAndDispatchOne()) {
      // The run is ending: hand the quit on to the loop that waits for it.
      Platform::PostQuit();
      std::lock_guard lock(lock_);
      pending_.erase(id);
      return {RPC_E_DISCONNECTED, {}};
    }
  }
}

void PageChannel::Notify(nlohmann::json notice) {
  {
    std::lock_guard lock(lock_);
    if (closed_ || gone_ || !ready_) return;
    if (!carrier_) streamOutbox_.push_back(notice.dump());
  }
  if (carrier_) carrier_(notice.dump());
  changed_.notify_all();
}

void PageChannel::Deliver(uint64_t id, PageAnswer answer) {
  {
    std::lock_guard lock(lock_);
    auto it = pending_.find(id);
    // A late or duplicate answer is dropped, whether its entry is gone or already failed.
    if (it == pending_.end() || it->second->done) return;
    it->second->answer = std::move(answer);
    it->second->done = true;
  }
  changed_.notify_all();
  Platform::PostToMainThread([] {});
}

void PageChannel::FailAllPending(HRESULT hr) {
  // Only marks entries done; the caller notifies. The queued stream messages are dropped because
  // none of them will be answered.
  for (auto& [id, pending] : pending_) {
    if (!pending->done) {
      pending->answer = {hr, {}};
      pending->done = true;
    }
  }
  streamOutbox_.clear();
}

void PageChannel::SetReady() {
  {
    std::lock_guard lock(lock_);
    ready_ = true;
    lastSeen_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

void PageChannel::Close() {
  std::vector<std::shared_ptr<CallcSession>> sessions;
  {
    std::lock_guard lock(lock_);
    // Close runs once; later calls return at once.
    if (closed_) return;
    closed_ = true;
    FailAllPending(RPC_E_DISCONNECTED);
    for (auto& [id, weak] : sessions_)
      if (auto s = weak.lock()) sessions.push_back(s);
    sessions_.clear();
  }
  // Sessions are closed outside lock_; the bridge threads' WaitNext then drains and returns
  // nullopt.
  for (auto& s : sessions) s->Close();
  changed_.notify_all();
  Platform::PostToMainThread([] {});
}

uint64_t PageChannel::OpenStream() {
  std::lock_guard lock(lock_);
  // A newer stream replaces the older one: the older reader sees stream_ differ and gets nullopt.
  // Queued messages wait for the new reader.
  stream_ = ++lastStream_;
  lastSeen_ = std::chrono::steady_clock::now();
  changed_.notify_all();
  return stream_;
}

std::optional<std::string> PageChannel::NextStreamMessage(uint64_t stream,
                                                          std::chrono::milliseconds idle) {
  std::unique_lock lock(lock_);
  changed_.wait_for(lock, idle, [&] {
    return stream_ != stream || closed_ || gone_ || !streamOutbox_.empty();
  });
  if (stream_ != stream || closed_ || gone_) return std::nullopt;
  // Every return, including a keep-alive, refreshes lastSeen_, so an open reader keeps the page
  // counted as alive.
  lastSeen_ = std::chrono::steady_clock::now();
  if (streamOutbox_.empty()) return std::string();
  std::string next = std::move(streamOutbox_.front());
  streamOutbox_.pop_front();
  return next;
}

void PageChannel::StreamEnded(uint64_t stream) {
  {
    std::lock_guard lock(lock_);
    // A replaced stream that ends late changes nothing.
    if (stream_ != stream) return;
    stream_ = 0;
    lastSeen_ = std::chrono::steady_clock::now();
    // What was sent on the dead stream will never be answered.
    FailAllPending(RPC_E_DISCONNECTED);
  }
  changed_.notify_all();
  Platform::PostToMainThread([] {});
}

std::shared_ptr<CallcSession> PageChannel::StartCallc(std::function<nlohmann::json()> run) {
  std::shared_ptr<CallcSession> session;
  {
    std::lock_guard lock(lock_);
    session = std::make_shared<CallcSession>(++nextId_);
    // On a closed channel the session is returned already closed, so its WaitNext yields nullopt
    // at once.
    if (closed_) {
      session->Close();
      return session;
    }
    sessions_[session->id()] = session;
  }
  std::weak_ptr<PageChannel> weakSelf = weak_from_this();
  Platform::PostToMainThread([weakSelf, session, run = std::move(run)] {
    auto self = weakSelf.lock();
    if (!self) {
      session->Close();
      return;
    }
    // While run executes, Call on the UI thread routes its page calls into this session; the final
    // answer is pushed after the session leaves sessions_.
    self->sessionStack_.push_back(session);
    nlohmann::json answer = run();
    self->sessionStack_.pop_back();
    {
      std::lock_guard lock(self->lock_);
      self->sessions_.erase(session->id());
    }
    session->Push(answer.dump());
  });
  return session;
}

std::shared_ptr<CallcSession> PageChannel::FindSession(uint64_t id) {
  std::lock_guard lock(lock_);
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.lock();
}

void PageChannel::Watchdog() {
  std::unique_lock lock(lock_);
  while (!closed_) {
    changed_.wait_for(lock, 200ms);
    // Time counts only while the page is ready and no stream is open. With a grace of 3000 ms and
    // checks every 200 ms, a stream that ended at t marks the page gone between t+3000 and about
    // t+3200.
    if (closed_ || gone_ || !ready_ || stream_ != 0) continue;
    if (std::chrono::steady_clock::now() - lastSeen_ < grace_) continue;
    gone_ = true;
    FailAllPending(RPC_E_DISCONNECTED);
    std::vector<std::shared_ptr<CallcSession>> sessions;
    for (auto& [id, weak] : sessions_)
      if (auto s = weak.lock()) sessions.push_back(s);
    // Sessions are closed and onGone_ is called without the lock, so they can call back into the
    // channel.
    lock.unlock();
    for (auto& s : sessions) s->Close();
    changed_.notify_all();
    Platform::PostToMainThread([] {});
    // Runs once: gone_ is now set, so later rounds skip.
    if (onGone_) onGone_();
    lock.lock();
  }
}

}  // namespace Vantrel::UI
