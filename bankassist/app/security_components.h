// The maker's two optional security components (screen protection and an
// anti-trojan scanner): libraries outside this system that are loaded when
// present and kept loaded for the whole run. Nothing calls into them.
//
// Threads: main thread, before start-up.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"

namespace Vantrel {

struct LoadedComponent {
  std::wstring path;  // where it was found
  std::unique_ptr<Platform::Library> library;
};

// Looks for each component under the common program files folder first,
// then through the system's library search; one that is found nowhere is
// skipped silently.
std::vector<LoadedComponent> LoadSecurityComponents();

// Joins two path parts with one separator, as PathAppendW does.
std::wstring PathAppend(std::wstring_view base, std::wstring_view more);

}  // namespace Vantrel
