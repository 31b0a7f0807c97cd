#include "bankassist/ukey/device_watcher.h"

#include <memory>
#include <vector>

namespace Vantrel {
namespace {

struct Watcher {
  std::unique_ptr<Platform::DeviceWatch> watch;
  std::vector<DeviceChangeSubscriber> subscribers;
};

// Ended with the process, which stops the notices.
Watcher& TheWatcher() {
  static Watcher* watcher = [] {
    static Watcher instance;
    instance.watch = Platform::DeviceWatch::Start([](const Platform::DeviceChange& change) {
      // A subscriber may add another; the copy keeps the walk safe.
      auto subscribers = TheWatcher().subscribers;
      for (const auto& subscriber : subscribers) subscriber(change.eventCode, change);
    });
    return &instance;
  }();
  return *watcher;
}

}  // namespace

bool AddDeviceChangeSubscriber(DeviceChangeSubscriber subscriber) {
  Watcher& watcher = TheWatcher();
  watcher.subscribers.push_back(std::move(subscriber));
  return watcher.watch != nullptr;
}

void IgnoreDeviceChange(uint32_t, const Platform::DeviceChange&) {}

}  // namespace Vantrel
