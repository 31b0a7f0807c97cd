// POSIX backend of platform/hid.h: hidraw device nodes, their ioctls and poll.
#include "platform/hid.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/paths.h"

namespace Vantrel::Platform::Hid {
namespace {

// The hidraw driver keeps a fixed ring of this many input reports per reader.
constexpr uint32_t kHidrawQueueLength = 64;
// Large enough for any report a full-speed or high-speed device sends.
constexpr size_t kMaxReportSize = 4096;

// Reads errno at the moment of the call, so it must run straight after the failing system call,
// before anything else can overwrite errno.
LSTATUS LastError() { return ErrorFromErrno(errno); }

// Owns one hidraw descriptor and closes it on destruction; pending_ carries a report that was read
// from the driver but did not fit the caller's buffer, so ReadInput hands it out on the next call
// without waiting.
class HidrawDevice final : public Device {
 public:
  // The descriptor comes from HidrawBus::Open in non-blocking mode, which the drain loops in
  // FlushInput and ReadInput depend on to stop with EAGAIN instead of blocking.
  explicit HidrawDevice(int fd) : fd_(fd) {}
  ~HidrawDevice() override { close(fd_); }

  LSTATUS GetAttributes(Attributes* attributes) override {
    hidraw_devinfo info{};
    // The ids are 16-bit fields in hidraw_devinfo, and the cast keeps their bit pattern, so a
    // value stored as -1 comes out as 0xFFFF.
    if (ioctl(fd_, HIDIOCGRAWINFO, &info) < 0) return LastError();
    attributes->vendorId = static_cast<uint16_t>(info.vendor);
    attributes->productId = static_cast<uint16_t>(info.product);
    return ERROR_SUCCESS;
  }

  LSTATUS SetFeature(const uint8_t* report, size_t size) override {
    std::vector<uint8_t> copy(report, report + size);  // the ioctl takes a mutable buffer
    // The report size is encoded in the ioctl request number, and the first byte of the buffer is
    // the report id.
    if (ioctl(fd_, HIDIOCSFEATURE(size), copy.data()) < 0) return LastError();
    return ERROR_SUCCESS;
  }

  LSTATUS GetFeature(uint8_t* report, size_t size) override {
    // A zero size would leave no room for the report id byte the ioctl needs.
    if (size == 0) return ERROR_INVALID_PARAMETER;
    int got = ioctl(fd_, HIDIOCGFEATURE(size), report);
    if (got < 0) return LastError();
    // Bytes past what the device returned are zeroed, so with size 65 and got 9 the bytes 9 to 64
    // become 0; the min guards against a count above size.
    std::fill(report + std::min<size_t>(static_cast<size_t>(got), size), report + size, 0);
    return ERROR_SUCCESS;
  }

  // Discards the held-back report, then reads until the queue is empty; success only when the last
  // read stopped with EAGAIN, any other errno is returned.
  LSTATUS FlushInput() override {
    pending_.clear();
    uint8_t scratch[kMaxReportSize];
    while (read(fd_, scratch, sizeof scratch) > 0) {
    }
    return errno == EAGAIN ? ERROR_SUCCESS : LastError();
  }

  // Nothing is changed on the device: the driver's queue is fixed at 64 reports, so this only
  // accepts counts from 2 to 64.
  LSTATUS SetInputBufferCount(uint32_t count) override {
    return count >= 2 && count <= kHidrawQueueLength ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  }

  LSTATUS WriteOutput(const uint8_t* report, size_t size) override {
    ssize_t written;
    do {
      written = write(fd_, report, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0) return LastError();
    // A short write is a failure, since a partial output report is not sent as a whole.
    return static_cast<size_t>(written) == size ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }

  // Waits only when nothing is held back, then packs whole reports back to back; with capacity 100
  // and 65-byte reports, the first is copied, the second is held and 65 is returned, and the next
  // call returns the held one at once.
  LSTATUS ReadInput(uint8_t* buffer, size_t capacity, uint32_t timeoutMs,
                    size_t* received) override {
    *received = 0;
    if (pending_.empty()) {
      LSTATUS waited = WaitReadable(timeoutMs);
      if (waited != ERROR_SUCCESS) return waited;
    }
    while (true) {
      // Ends once the non-blocking read finds the queue empty.
      if (pending_.empty() && !ReadOneReport()) break;
      if (pending_.size() > capacity - *received) break;  // keep it for the next call
      std::memcpy(buffer + *received, pending_.data(), pending_.size());
      *received += pending_.size();
      pending_.clear();
    }
    if (*received > 0) return ERROR_SUCCESS;
    // Not even one report fits the buffer; it stays held for a call with more room.
    if (!pending_.empty()) return ERROR_INSUFFICIENT_BUFFER;
    return errno == EAGAIN ? ERROR_SUCCESS : LastError();  // woken, then nothing: an empty read
  }

 private:
  // The remaining time is recomputed on each pass so an EINTR retry does not extend the deadline:
  // with 100 ms and a signal at 40 ms, the next poll waits 60 ms.
  LSTATUS WaitReadable(uint32_t timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd entry{fd_, POLLIN, 0};
      int ready = poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
      // Ready without POLLIN means only a hangup or error flag was raised, which is treated as the
      // device being gone.
      if (ready > 0) return (entry.revents & POLLIN) ? ERROR_SUCCESS : ERROR_DEV_NOT_EXIST;
      if (ready == 0) return ERROR_TIMEOUT;
      if (errno != EINTR) return LastError();
    }
  }

  // Reads one report into pending_ with the report id 0 in front, since the
  // driver hands out the data of unnumbered reports without it.
  bool ReadOneReport() {
    uint8_t data[kMaxReportSize];
    ssize_t got;
    // Cleared so the errno seen after a false return comes from this read.
    errno = 0;
    do {
      got = read(fd_, data, sizeof data);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      if (got == 0) errno = ENODEV;  // the device went away
      return false;
    }
    // An 8-byte read becomes 9 bytes: id 0 followed by the data.
    pending_.assign(1, 0);
    pending_.insert(pending_.end(), data, data + got);
    return true;
  }

  int fd_;
  std::vector<uint8_t> pending_;
};

// hidrawN sorted by N, so the scan order is stable.
bool ByDeviceNumber(const std::string& a, const std::string& b) {
  // Shorter names come first, so hidraw2 sorts before hidraw10; equal lengths compare as text.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

class HidrawBus final : public Bus {
 public:
  LSTATUS ListDevices(std::vector<std::string>* paths) override {
    paths->clear();
    DIR* folder = opendir(Paths::SystemPath("/sys/class/hidraw").c_str());
    if (!folder) return errno == ENOENT ? ERROR_SUCCESS : LastError();  // no hidraw driver: no devices
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder)) {
      // The prefix test also skips the . and .. entries.
      if (std::strncmp(entry->d_name, "hidraw", 6) == 0) names.emplace_back(entry->d_name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end(), ByDeviceNumber);
    std::string devices = Paths::SystemPath("/dev");
    for (const std::string& name : names) paths->push_back(devices + "/" + name);
    return ERROR_SUCCESS;
  }

  LSTATUS Open(const std::string& path, std::unique_ptr<Device>* device) override {
    // O_CLOEXEC keeps the descriptor out of programs this process starts.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LastError();
    *device = std::make_unique<HidrawDevice>(fd);
    return ERROR_SUCCESS;
  }
};

}  // namespace

// One bus per process, built on the first call; initialisation of a function-local static is
// thread-safe.
Bus& SystemBus() {
  static HidrawBus bus;
  return bus;
}

}  // namespace Vantrel::Platform::Hid
