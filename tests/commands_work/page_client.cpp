/*
 * Plays the page's end of the script bridge over HTTP for the tests. A background thread holds the
 * event stream open, cuts it into "data: " events, parses each as a JSON call, records it through
 * Perform and posts the answer back. The test thread sends callc and asyncallc posts while turning
 * the main loop, so that the program can serve them on its UI thread. Recorded page calls, message
 * boxes and callback values are shared by both threads under lock_. Calls from the stream only
 * arrive once Connect has started the reader thread.
 */
#include "tests/commands_work/page_client.h"

#include <httplib.h>

#include <future>
#include <regex>

#include "bankassist/pagehost/variant.h"
#include "platform/mainloop.h"
#include "tests/commands_work/work_fixture.h"

namespace Vantrel::Testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs `work` on another thread while this one turns the main loop.
template <typename T>
T WhileTurning(std::function<T()> work) {
  // The post blocks until the program answers, and the program answers from the main loop, so this
  // thread polls the future every millisecond and dispatches pending work in between.
  auto done = std::async(std::launch::async, std::move(work));
  while (done.wait_for(1ms) != std::future_status::ready) Platform::DispatchPending();
  return done.get();
}

std::string Describe(const json& call) {
  // DescribeCall takes the arguments last first, so args [a, b] are passed as [b, a]. A value that
  // does not convert becomes Null.
  std::vector<UI::Variant> lastFirst;
  const json& args = call.value("args", json::array());
  for (auto it = args.rbegin(); it != args.rend(); ++it)
    lastFirst.push_back(UI::VariantFromJson(*it).value_or(UI::Variant::Null()));
  return DescribeCall(Text::FromUtf8(call.value("name", "")), lastFirst.data(),
                      static_cast<uint32_t>(lastFirst.size()));
}

}  // namespace

json Text(const std::string& utf8) { return {{"vt", 8}, {"v", utf8}}; }
json Int(int32_t value) { return {{"vt", 3}, {"v", value}}; }
json Bool(bool value) { return {{"vt", 11}, {"v", value}}; }

PageClient::PageClient(const std::string& pageUrl) {
  std::smatch parts;
  std::regex pattern(R"(http://([0-9.]+):([0-9]+)/([^/]+)/.*)");
  if (!std::regex_match(pageUrl, parts, pattern)) throw std::runtime_error("page address: " + pageUrl);
  host_ = parts[1];
  port_ = std::stoi(parts[2]);
  base_ = "/" + parts[3].str() + "/bridge/";
  streamClient_ = std::make_unique<httplib::Client>(host_, port_);
  streamClient_->set_read_timeout(60, 0);
}

PageClient::~PageClient() {
  // stopping_ is set first so that the stream callback returns false and ends the Get. stop()
  // unblocks a pending read, and then the reader thread can be joined.
  stopping_ = true;
  streamClient_->stop();
  if (stream_.joinable()) stream_.join();
}

json PageClient::Post(const std::string& path, const json& body) {
  httplib::Client client(host_, port_);
  client.set_read_timeout(60, 0);
  auto res = client.Post((base_ + path).c_str(), body.dump(), "application/json");
  // A failed post becomes {"error": status}, or -1 when no response came. The body is parsed
  // without exceptions, so bad JSON yields a discarded value.
  if (!res || res->status != 200) return json{{"error", res ? res->status : -1}};
  return json::parse(res->body, nullptr, false);
}

void PageClient::Connect() {
  stream_ = std::thread([this] { ReadEvents(); });
  // Waits for the ready post while turning the loop, because the program may call into the page
  // before it answers.
  WhileTurning<json>([this] { return Post("ready", {{"url", "test"}}); });
}

void PageClient::ReadEvents() {
  std::string pending;
  streamClient_->Get((base_ + "events").c_str(), [&](const char* data, size_t size) {
    pending.append(data, size);
    // Events end at a blank line. A partial event stays in pending until later chunks complete it,
    // and the 6 characters of "data: " are cut before parsing.
    for (size_t end; (end = pending.find("\n\n")) != std::string::npos;) {
      std::string event = pending.substr(0, end);
      pending.erase(0, end + 2);
      if (event.rfind("data: ", 0) != 0) continue;
      json call = json::parse(event.substr(6), nullptr, false);
      // Unparsable events and release requests get no answer.
      if (call.is_discarded() || call["op"] == "release") continue;
      Post("answer", Perform(call));
    }
    return !stopping_;
  });
}

json PageClient::Perform(const json& call) {
  std::lock_guard lock(lock_);
  // The default answer is success with an empty (vt 0) value. Only a dialog puts dialogAnswer into
  // it.
  json answer = {{"id", call["id"]}, {"hr", 0}, {"value", {{"vt", 0}}}};
  if (call["op"] == "dialog") {
    dialogs_.push_back(call);
    answer["value"] = Int(dialogAnswer);
  } else if (call["op"] == 2) {
    callbacks_[call["ref"].get<uint64_t>()] = call.value("value", json{{"vt", 0}});
  } else if (call["op"] == 1) {
    calls_.push_back(Describe(call));
  }
  return answer;
}

uint64_t PageClient::AsyncCall(const std::vector<json>& args) {
  uint64_t ref;
  {
    std::lock_guard lock(lock_);
    // Numbers start at 1000 and are taken under the lock.
    ref = nextRef_++;
  }
  // The first argument is the callback itself: a vt 9 value carrying the number that WaitCallback
  // looks for.
  json list = json::array({{{"vt", 9}, {"v", ref}}});
  for (const auto& arg : args) list.push_back(arg);
  WhileTurning<json>([&] { return Post("asyncallc", {{"args", list}}); });
  return ref;
}

std::optional<json> PageClient::WaitCallback(uint64_t ref, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard lock(lock_);
      // The value stays in the map, so waiting on the same number again returns it at once.
      if (auto found = callbacks_.find(ref); found != callbacks_.end()) return found->second;
    }
    // Between looks it turns the main loop, so the program can do the work that produces the
    // callback.
    Platform::DispatchPending();
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

json PageClient::CallC(const std::vector<json>& args) {
  return WhileTurning<json>([&] {
    json reply = Post("callc", {{"args", args}});
    // Calls of the program made while the command runs come first.
    while (reply.value("kind", "") == "call") {
      json answer = Perform(reply);
      answer["session"] = reply["session"];
      reply = Post("answer", answer);
    }
    return reply.value("value", json{{"vt", 0}});
  });
}

std::vector<std::string> PageClient::Calls() {
  std::lock_guard lock(lock_);
  // Returns a copy under the lock, because the reader thread may still be appending.
  return calls_;
}

std::vector<json> PageClient::Dialogs() {
  std::lock_guard lock(lock_);
  return dialogs_;
}

}  // namespace Vantrel::Testing
