// Linux backend of platform/devicewatch.h: may use a netlink uevent socket
// and GLib's main context only.
#include "platform/devicewatch.h"

#include <glib-unix.h>
#include <glib.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vantrel::Platform {
namespace {

// Group 1 of the uevent family carries the kernel's own device notices.
constexpr uint32_t kKernelNoticeGroup = 1;

class NetlinkDeviceWatch : public DeviceWatch {
 public:
  // g_unix_fd_add attaches to GLib's default main context, so the handler runs on whichever thread
  // iterates that context.
  NetlinkDeviceWatch(int fd, Handler handler) : fd_(fd), handler_(std::move(handler)) {
    source_ = g_unix_fd_add(fd_, G_IO_IN, &NetlinkDeviceWatch::OnReadable, this);
  }
  // The source is removed before the descriptor is closed, so OnReadable never runs for a
  // destroyed watch or a closed socket.
  ~NetlinkDeviceWatch() override {
    g_source_remove(source_);
    close(fd_);
  }

 private:
  static gboolean OnReadable(gint, GIOCondition, gpointer self) {
    static_cast<NetlinkDeviceWatch*>(self)->Drain();
    return G_SOURCE_CONTINUE;
  }

  // Reads until the non-blocking socket is empty, so a single wakeup handles a burst of notices.
  // Notices longer than the 8192-byte buffer arrive with MSG_TRUNC and are skipped rather than
  // parsed in part.
  void Drain() {
    char buffer[8192];
    for (;;) {
      sockaddr_nl sender{};
      iovec part{buffer, sizeof buffer};
      msghdr message{};
      message.msg_name = &sender;
      message.msg_namelen = sizeof sender;
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      ssize_t size = recvmsg(fd_, &message, MSG_DONTWAIT);
      if (size <= 0) return;
      // Only the kernel speaks with port 0; anything else on the socket is
      // another process's and is not believed.
      if (sender.nl_pid != 0 || (message.msg_flags & MSG_TRUNC)) continue;
      if (auto change = ParseDeviceNotice(std::string_view(buffer, static_cast<size_t>(size))))
        handler_(*change);
    }
  }

  int fd_;
  Handler handler_;
  guint source_ = 0;
};

}  // namespace

// Null when the socket cannot be created or bound; in that case the handler is never called.
std::unique_ptr<DeviceWatch> DeviceWatch::Start(Handler handler) {
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
  if (fd < 0) return nullptr;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kKernelNoticeGroup;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<NetlinkDeviceWatch>(fd, std::move(handler));
}

}  // namespace Vantrel::Platform
