// What the system says about its own protection: its packet filter, the
// firewall and antivirus products it has, and its automatic updates.
//
// Threads: any. Results are HRESULT values (platform/winerror.h).
#pragma once
#include <string>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Platform {

// One security product as the system knows it; texts the system does not
// keep stay empty.
struct SecurityProduct {
  std::wstring name;
  std::wstring company;
  std::wstring version;
  bool enabled = false;   // switched on (for antivirus: scanning files as they are used)
  bool upToDate = false;  // antivirus: signatures recent enough
};

// Whether the system's own firewall filters incoming traffic. `enabled` is
// written only on success; failure when the filter cannot be read.
HRESULT QuerySystemFirewall(bool* enabled);
// The firewall and antivirus products installed. S_OK with products, S_FALSE
// with none; `products` is emptied first.
HRESULT QueryFirewallProducts(std::vector<SecurityProduct>* products);
HRESULT QueryAntiVirusProducts(std::vector<SecurityProduct>* products);
// Whether the system installs its updates by itself.
bool QueryAutomaticUpdates();

}  // namespace Vantrel::Platform
