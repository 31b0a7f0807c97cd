// How the served page and its resources are addressed and prepared: the
// path after the program segment names a resource, the page gets the bridge
// shim, and each resource its content type.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Vantrel::UI {

// Finds a resource of the program by type and name, both compared without
// regard to case ("HTML"/"129", "CSS"/"MAIN.CSS"). Threads: any.
using ResourceLookup =
    std::function<std::optional<std::string>(std::wstring_view type, std::wstring_view name)>;

// The program's own resources: type "HTML" is the numbered type 23, a name
// of digits only is a number.
ResourceLookup ProgramResources();

struct ResourceName {
  std::wstring type;  // "HTML" for the page itself
  std::wstring name;
};

// "129" -> HTML/129; "css/main.css" -> CSS/main.css (the lookup ignores case);
// nullopt for anything else (empty parts, deeper folders, percent-escapes
// that do not decode to UTF-8 text).
std::optional<ResourceName> ResourceFromPath(std::string_view path);

// The content type a resource is served with, from its type and extension.
std::string ContentTypeFor(const ResourceName& resource);

// The page with the shim as the first script of its head, so window.external
// exists before any script of the page runs. A leading byte-order mark stays
// first.
std::string InjectShim(std::string_view html, std::string_view shimScript);

// The bridge shim, the script source of shim/bridge.js.
std::string_view BridgeShimSource();

}  // namespace Vantrel::UI
