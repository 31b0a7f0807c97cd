// Carrying calls into the page: readiness, answers, the UI thread serving
// while it waits, interim calls of a running callc, and a page that goes away.
#include "bankassist/pagehost/page_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "platform/mainloop.h"

namespace Vantrel::UI {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Plays the page: reads the next call from the stream.
json NextCall(PageChannel& channel, uint64_t stream) {
  // Polls up to 50 times at 100 ms each, about 5 s in all. An empty message means nothing arrived
  // in that time, so it tries again; no message at all means the stream ended, and it returns
  // null.
  for (int i = 0; i < 50; ++i) {
    auto message = channel.NextStreamMessage(stream, 100ms);
    if (!message) return nullptr;
    if (!message->empty()) return json::parse(*message);
  }
  return nullptr;
}

class PageChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitMainThread();
    while (!Platform::DispatchPending()) {
    }
    // The channel is bound to the main thread's id; a Call made on that thread keeps dispatching
    // the loop while it waits.
    channel = std::make_shared<PageChannel>(std::this_thread::get_id());
  }
  void TearDown() override { channel->Close(); }

  // Turns the main loop until `done` is ready.
  template <typename T>
  T Serve(std::future<T>& done) {
    while (done.wait_for(0ms) != std::future_status::ready) Platform::DispatchPending();
    return done.get();
  }

  std::shared_ptr<PageChannel> channel;
};

// Until SetReady, Call does not wait and returns E_POINTER.
TEST_F(PageChannelTest, CallBeforeThePageIsReadyIsEPointer) {
  EXPECT_EQ(channel->Call({{"op", 1}, {"name", "f"}}).hr, E_POINTER);
}

// A Call from another thread blocks until Deliver receives the id the stream carried; the 50 ms
// timeout shows it is still waiting before the answer.
TEST_F(PageChannelTest, CallFromAnotherThreadWaitsForThePagesAnswer) {
  channel->SetReady();
  uint64_t stream = channel->OpenStream();
  auto call = std::async(std::launch::async, [&] { return channel->Call({{"op", 1}, {"name", "f"}}); });
  json sent = NextCall(*channel, stream);
  ASSERT_TRUE(sent.is_object());
  EXPECT_EQ(sent["op"], 1);
  EXPECT_EQ(sent["name"], "f");
  EXPECT_EQ(call.wait_for(50ms), std::future_status::timeout);
  channel->Deliver(sent["id"], {S_OK, Variant::Int(3)});
  PageAnswer answer = call.get();
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_TRUE(answer.value == Variant::Int(3));
}

// The page answers only after its posted task has run on the main thread, so this Call can finish
// only if it dispatches the loop while it waits.
TEST_F(PageChannelTest, UiThreadKeepsServingItsLoopWhileItWaits) {
  channel->SetReady();
  uint64_t stream = channel->OpenStream();
  std::atomic<bool> servedMeanwhile{false};
  std::thread page([&] {
    json sent = NextCall(*channel, stream);
    // The page's function calls back into the program before it answers.
    std::promise<void> ran;
    Platform::PostToMainThread([&] {
      servedMeanwhile = true;
      ran.set_value();
    });
    ran.get_future().wait();
    channel->Deliver(sent["id"], {S_OK, {}});
  });
  // Made on the main thread, which the channel was bound to.
  PageAnswer answer = channel->Call({{"op", 5}, {"code", "x()"}});
  page.join();
  EXPECT_EQ(answer.hr, S_OK);
  EXPECT_TRUE(servedMeanwhile);
}

// A Call made inside the callc command does not go to the stream. It reaches the page's pending
// callc request as a "call" message tagged with the session id, before that request's final
// result.
TEST_F(PageChannelTest, UiThreadCallsDuringACallcTravelAsInterimAnswers) {
  channel->SetReady();
  channel->OpenStream();
  HRESULT inner = E_FAIL;
  auto session = channel->StartCallc([&] {
    inner = channel->Call({{"op", 1}, {"name", "setProgress"}}).hr;
    return json{{"kind", "result"}, {"value", {{"vt", 3}, {"v", 7}}}};
  });
  // The page's request gets the interim call first, answers it, then the result.
  auto page = std::async(std::launch::async, [&] {
    // value_or("null") makes an ended session parse as null, not throw.
    json interim = json::parse(session->WaitNext().value_or("null"));
    if (interim.is_object()) channel->Deliver(interim["id"], {S_OK, {}});
    json result = json::parse(session->WaitNext().value_or("null"));
    return std::make_pair(interim, result);
  });
  // Serve turns the loop so the callc command, and the Call inside it, can run on this thread.
  auto [interim, result] = Serve(page);
  EXPECT_EQ(interim["kind"], "call");
  EXPECT_EQ(interim["name"], "setProgress");
  EXPECT_EQ(interim["session"], session->id());
  EXPECT_EQ(result["kind"], "result");
  EXPECT_EQ(result["value"]["v"], 7);
  EXPECT_EQ(inner, S_OK);
}

// What a carrier was handed, in order; any thread may add.
struct CarriedMessages {
  std::mutex lock;
  std::vector<json> messages;
  PageChannel::Carrier Carrier() {
    return [this](const std::string& message) {
      std::lock_guard guard(lock);
      messages.push_back(json::parse(message));
    };
  }
  // Waits up to 500 × 10 ms, about 5 s, and returns the count-th message, counting from 1, or null
  // on timeout.
  json WaitFor(size_t count) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard guard(lock);
        if (messages.size() >= count) return messages[count - 1];
      }
      std::this_thread::sleep_for(10ms);
    }
    return nullptr;
  }
};

// With a carrier set, calls and notifications go to the carrier and the stream stays idle. Calls
// made during a callc still travel through the session, so the carrier ends with exactly 2
// messages.
TEST_F(PageChannelTest, ACarrierTakesWhatTheStreamWouldCarryButNotTheInterimCalls) {
  CarriedMessages carried;
  channel->SetCarrier(carried.Carrier());
  channel->SetReady();
  uint64_t stream = channel->OpenStream();
  auto call = std::async(std::launch::async, [&] { return channel->Call({{"op", 4}, {"name", "v"}}); });
  json sent = carried.WaitFor(1);
  ASSERT_TRUE(sent.is_object());
  EXPECT_EQ(sent["op"], 4);
  channel->Deliver(sent["id"], {S_OK, Variant::Text(L"x")});
  EXPECT_TRUE(call.get().value == Variant::Text(L"x"));

  channel->Notify({{"op", "release"}, {"ref", 9}});
  EXPECT_EQ(carried.WaitFor(2)["op"], "release");
  EXPECT_EQ(channel->NextStreamMessage(stream, 50ms), std::string()) << "the stream stays idle";

  // A callc's own calls still travel with its answer: the page is blocked in it.
  auto session = channel->StartCallc([&] {
    channel->Call({{"op", 1}, {"name", "setProgress"}});
    return json{{"kind", "result"}};
  });
  auto page = std::async(std::launch::async, [&] {
    json interim = json::parse(session->WaitNext().value_or("null"));
    if (interim.is_object()) channel->Deliver(interim["id"], {S_OK, {}});
    return interim;
  });
  EXPECT_EQ(Serve(page)["name"], "setProgress");
  std::lock_guard guard(carried.lock);
  EXPECT_EQ(carried.messages.size(), 2u);
}

// Ending the only stream fails the pending call with RPC_E_DISCONNECTED. After the 100 ms grace
// the page-gone callback fires, and later calls fail the same way.
TEST_F(PageChannelTest, APageThatGoesAwayEndsEveryWait) {
  channel->SetGraceTime(100ms);
  std::promise<void> gone;
  channel->SetOnPageGone([&] { gone.set_value(); });
  channel->SetReady();
  uint64_t stream = channel->OpenStream();
  auto call = std::async(std::launch::async, [&] { return channel->Call({{"op", 1}, {"name", "f"}}); });
  ASSERT_TRUE(NextCall(*channel, stream).is_object());
  channel->StreamEnded(stream);
  EXPECT_EQ(call.get().hr, RPC_E_DISCONNECTED);
  EXPECT_EQ(gone.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_EQ(channel->Call({{"op", 1}, {"name", "f"}}).hr, RPC_E_DISCONNECTED);
}

// The second stream opens well inside the 300 ms grace, and the 600 ms sleep is twice the grace,
// so a missed reconnect would have fired the callback.
TEST_F(PageChannelTest, ANewStreamInTimeKeepsThePage) {
  channel->SetGraceTime(300ms);
  std::atomic<bool> gone{false};
  channel->SetOnPageGone([&] { gone = true; });
  channel->SetReady();
  channel->StreamEnded(channel->OpenStream());
  channel->OpenStream();  // a reload reconnects
  std::this_thread::sleep_for(600ms);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(channel->IsReady());
}

// After Close, WaitNext on the session must return within 5 s whether or not the command ran.
TEST_F(PageChannelTest, ClosingEndsACallcRequestThatWaits) {
  channel->SetReady();
  auto session = channel->StartCallc([] { return json{{"kind", "result"}}; });
  channel->Close();
  // The posted command may still run, or not at all: either way the page's
  // request does not wait for ever.
  auto next = std::async(std::launch::async, [&] { return session->WaitNext(); });
  EXPECT_EQ(next.wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace Vantrel::UI
