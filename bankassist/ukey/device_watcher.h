// The device-change watcher: the program's one listener for USB devices
// arriving and leaving, handing each notice to its subscribers in the order
// they subscribed. It lives from start-up to the end of the process.
//
// Threads: main thread only (notices are delivered by its event loop).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/devicewatch.h"

namespace Vantrel {

// Called with the event code (DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE)
// and the notice.
using DeviceChangeSubscriber =
    std::function<void(uint32_t eventCode, const Platform::DeviceChange& change)>;

// Makes sure the watcher exists (the first call starts it) and adds
// `subscriber`. False when the system's notices cannot be had; the program
// then runs without them.
bool AddDeviceChangeSubscriber(DeviceChangeSubscriber subscriber);

// The subscriber the program registers: the page asks for the key's state
// itself, so an arrival or removal changes nothing shown.
void IgnoreDeviceChange(uint32_t eventCode, const Platform::DeviceChange& change);

}  // namespace Vantrel
