// The USB devices plugged into the machine, found by walking every host
// controller's tree hub by hub (no device driver needed), and the page's
// list of wanted devices.
//
// Threads: the UI thread or the job thread; walks on two threads take turns
// (the collected list is shared process state).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace Vantrel::System {

// The USB vendor id in the high 16 bits, the product id in the low 16 bits.
using UsbDeviceId = uint32_t;

// Walks the tree afresh and returns every device found on a hub port, in
// the order met, duplicates included. Nothing readable gives an empty list.
std::vector<UsbDeviceId> CollectUsbDeviceIds();

// True when some identifier of `wanted` is plugged in; walks afresh.
bool IsAnyUsbDeviceConnected(const std::vector<UsbDeviceId>& wanted);

// The page's list of device numbers: tokens between "|" and "," (empty ones
// skipped), each read as a C number ("0x" hexadecimal, a leading "0" octal,
// else decimal; no digits gives 0).
std::vector<UsbDeviceId> ParseUsbDeviceList(std::wstring_view text);

}  // namespace Vantrel::System
