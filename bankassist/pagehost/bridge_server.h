// The loopback HTTP server that serves the page's resources and the script
// bridge. Bound to 127.0.0.1 on a port the system picks; every address
// carries a random token of this run, and a request without it, naming
// another Host, or sent from a foreign Origin is refused. Only the program's
// own page may therefore reach the external object.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bankassist/pagehost/page_channel.h"
#include "bankassist/pagehost/page_resources.h"
#include "bankassist/pagehost/variant.h"

namespace Vantrel::UI {

struct BridgeHandlers {
  // The page's callc; run on the UI thread inside the page's request.
  std::function<Variant(const std::array<Variant, 5>& args)> callc;
  // The page's asyncallc; run on a server thread, must return at once.
  std::function<void(const std::array<Variant, 6>& args)> asyncallc;
  // The document's scripts have run (its functions exist); on the UI thread,
  // before the page goes on.
  std::function<void(const std::string& url)> documentReady;
  // The document finished loading, with its body's scroll size; UI thread.
  std::function<void(const std::string& url, int width, int height)> documentComplete;
  // Mouse-down or click on an element with a window-button id; UI thread.
  std::function<void(const std::string& elementId, const std::string& event)> elementEvent;
};

class BridgeServer {
 public:
  // `programName` is the path segment of the page's address, as the program's
  // file name stands in res:// addresses.
  BridgeServer(std::string programName, ResourceLookup resources,
               std::shared_ptr<PageChannel> channel, BridgeHandlers handlers);
  ~BridgeServer();
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  // Binds and starts serving on a thread of its own; false when it cannot bind.
  bool Start();
  void Stop();

  int port() const;
  const std::string& token() const;
  // http://127.0.0.1:<port>/<token>/<program>/ — the base of every resource.
  std::string BaseUrl() const;
  // The page resource's address: BaseUrl() + page.
  std::string ResourceUrl(std::string_view resourceName) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Request limits of the bridge.
inline constexpr size_t kMaxBridgeBody = 4 * 1024 * 1024;

}  // namespace Vantrel::UI
