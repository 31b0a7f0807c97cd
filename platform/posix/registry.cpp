// POSIX backend of platform/registry.h: key handles and the Windows
// semantics of the registry functions over the SQLite hives.
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "platform/posix/registry_hive.h"

namespace Vantrel::Reg {

using Store::HiveKind;
using Store::Session;

struct KeyObject {
  HiveKind kind;
  // HKCR: its keys are those below HKLM\Software\Classes.
  bool classes = false;
  bool predefined = false;
  // Null for a hive's root, which is resolved anew on every use, so that a
  // root handle sees a hive that was created or moved after it was opened.
  std::shared_ptr<Store::Hive> hive;
  int64_t id = 0;
};

namespace {

// The process-wide state: made on first use (static objects of other files
// may use the registry while starting) and never destroyed (nor while ending).
struct Globals {
  KeyObject currentUser{HiveKind::CurrentUser, false, true, nullptr, 0};
  KeyObject localMachine{HiveKind::LocalMachine, false, true, nullptr, 0};
  KeyObject classesRoot{HiveKind::LocalMachine, true, true, nullptr, 0};
  // Handles this process has handed out and not yet closed, so that a stale
  // or foreign handle is refused instead of followed.
  std::mutex handlesMutex;
  std::unordered_set<const KeyObject*> handles;
};

Globals& Global() {
  static Globals* globals = new Globals;
  return *globals;
}

bool IsPredefined(HKEY key) {
  Globals& g = Global();
  return key == &g.currentUser || key == &g.localMachine || key == &g.classesRoot;
}

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
const std::vector<std::wstring> kClassesPath = {L"Software", L"Classes"};

bool IsValid(HKEY key) {
  if (IsPredefined(key)) return true;
  std::lock_guard lock(Global().handlesMutex);
  return key && Global().handles.count(key) > 0;
}

HKEY NewHandle(const KeyObject& model) {
  auto* key = new KeyObject(model);
  key->predefined = false;
  std::lock_guard lock(Global().handlesMutex);
  Global().handles.insert(key);
  return key;
}

// Splits "A\B\C" into its names. One trailing backslash is allowed; a leading
// one or an empty name is not.
LSTATUS SplitPath(std::wstring_view path, std::vector<std::wstring>* names) {
  names->clear();
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  size_t start = 0;
  while (true) {
    size_t end = path.find(L'\\', start);
    std::wstring_view name = path.substr(start, end == std::wstring_view::npos ? end : end - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    names->emplace_back(name);
    if (end == std::wstring_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

// How an operation reaches its hive: reading (an absent hive reads as
// empty), modifying what exists (an absent hive is not created), or creating.
enum class Mode { Read, Modify, Create };

// Walks `names` below `id`, adding missing keys when `create`.
LSTATUS Walk(Session& session, int64_t id, const std::vector<std::wstring>& names, bool create,
             int64_t* result, bool* created) {
  if (created) *created = false;
  for (const auto& name : names) {
    int64_t child = 0;
    LSTATUS status = session.FindChild(id, name, &child);
    if (status == ERROR_FILE_NOT_FOUND && create) {
      status = session.AddChild(id, name, &child);
      if (created) *created = true;
    } else if (created) {
      *created = false;
    }
    if (status != ERROR_SUCCESS) return status;
    id = child;
  }
  *result = id;
  return ERROR_SUCCESS;
}

// The key id that `key` stands for inside a transaction: ERROR_KEY_DELETED for
// a key deleted since it was opened; `whenMissing` for HKCR without its base.
LSTATUS KeyId(Session& session, HKEY key, bool create, LSTATUS whenMissing, int64_t* id) {
  if (!key->hive) {
    if (!key->classes) {
      *id = Store::kRootKeyId;
      return ERROR_SUCCESS;
    }
    LSTATUS status = Walk(session, Store::kRootKeyId, kClassesPath, create, id, nullptr);
    return status == ERROR_FILE_NOT_FOUND ? whenMissing : status;
  }
  bool exists = false;
  LSTATUS status = session.KeyExists(key->id, &exists);
  if (status != ERROR_SUCCESS) return status;
  if (!exists) return ERROR_KEY_DELETED;
  *id = key->id;
  return ERROR_SUCCESS;
}

// Runs `work` on the key that `key` stands for, in one transaction of its
// hive. `whenMissing` is the answer when the hive or HKCR's base does not
// exist and `mode` does not create them.
LSTATUS WithKey(HKEY key, Mode mode, LSTATUS whenMissing,
                const std::function<LSTATUS(Session&, int64_t, const std::shared_ptr<Store::Hive>&)>&
                    work) {
  if (!IsValid(key)) return ERROR_INVALID_HANDLE;
  std::shared_ptr<Store::Hive> hive = key->hive;
  if (!hive) {
    LSTATUS status = Store::AcquireHive(key->kind, mode == Mode::Create, &hive);
    if (status == ERROR_FILE_NOT_FOUND) return whenMissing;
    if (status != ERROR_SUCCESS) return status;
  }
  auto run = [&](Session& session) {
    int64_t id = 0;
    LSTATUS status = KeyId(session, key, mode == Mode::Create, whenMissing, &id);
    if (status != ERROR_SUCCESS) return status;
    return work(session, id, hive);
  };
  return mode == Mode::Read ? hive->Read(run) : hive->Write(run);
}

LSTATUS OpenOrCreate(HKEY parent, std::wstring_view path, HKEY* result, bool create,
                     bool* created) {
  if (created) *created = false;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::wstring> names;
  LSTATUS status = SplitPath(path, &names);
  if (status != ERROR_SUCCESS) return status;
  if (!IsValid(parent)) return ERROR_INVALID_HANDLE;
  // A hive's root opened anew stays a root, whether or not the hive exists.
  if (names.empty() && !parent->hive) {
    *result = NewHandle(*parent);
    return ERROR_SUCCESS;
  }
  KeyObject opened = *parent;
  auto walk = [&](Mode mode) {
    return WithKey(parent, mode, ERROR_FILE_NOT_FOUND,
                   [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>& hive) {
                     opened.hive = hive;
                     return Walk(session, id, names, mode == Mode::Create, &opened.id, created);
                   });
  };
  // Most creations find the key already there; only a missing key takes the
  // hive's write lock.
  status = walk(Mode::Read);
  if (status == ERROR_FILE_NOT_FOUND && create) status = walk(Mode::Create);
  if (status != ERROR_SUCCESS) return status;
  *result = NewHandle(opened);
  return ERROR_SUCCESS;
}

}  // namespace

HKEY CurrentUser() { return &Global().currentUser; }
HKEY LocalMachine() { return &Global().localMachine; }
HKEY ClassesRoot() { return &Global().classesRoot; }

LSTATUS OpenKey(HKEY parent, std::wstring_view path, uint32_t /*access*/, HKEY* result) {
  return OpenOrCreate(parent, path, result, false, nullptr);
}

LSTATUS CreateKey(HKEY parent, std::wstring_view path, uint32_t /*access*/, HKEY* result,
                  bool* created) {
  return OpenOrCreate(parent, path, result, true, created);
}

LSTATUS CloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  {
    std::lock_guard lock(Global().handlesMutex);
    if (!key || Global().handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}

namespace {

// Deletes `path` below `parent` (the parent itself when empty): the whole
// subtree when `tree`, else only a key without subkeys. DeleteTree with an
// empty path empties the key but keeps it, as Windows does.
LSTATUS Delete(HKEY parent, std::wstring_view path, bool tree) {
  std::vector<std::wstring> names;
  LSTATUS status = SplitPath(path, &names);
  if (status != ERROR_SUCCESS) return status;
  if (!IsValid(parent)) return ERROR_INVALID_HANDLE;
  if (names.empty() && !tree && !parent->hive) return ERROR_ACCESS_DENIED;
  // Emptying a hive that does not exist yet has nothing to do.
  LSTATUS whenMissing = names.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  return WithKey(parent, Mode::Modify, whenMissing,
                 [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                   if (names.empty() && tree) return session.RemoveTree(id, false);
                   int64_t target = 0;
                   LSTATUS found = Walk(session, id, names, false, &target, nullptr);
                   if (found != ERROR_SUCCESS) return found;
                   if (target == Store::kRootKeyId) return ERROR_ACCESS_DENIED;
                   if (!tree) {
                     bool hasChildren = false;
                     LSTATUS checked = session.HasChildren(target, &hasChildren);
                     if (checked != ERROR_SUCCESS) return checked;
                     if (hasChildren) return ERROR_ACCESS_DENIED;
                   }
                   return session.RemoveTree(target, true);
                 });
}

}  // namespace

LSTATUS DeleteKey(HKEY parent, std::wstring_view path) { return Delete(parent, path, false); }
LSTATUS DeleteTree(HKEY parent, std::wstring_view path) { return Delete(parent, path, true); }

LSTATUS QueryValue(HKEY key, std::wstring_view name, uint32_t* type, uint8_t* data,
                   uint32_t* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  uint32_t foundType = 0;
  std::vector<uint8_t> found;
  LSTATUS status = WithKey(key, Mode::Read, ERROR_FILE_NOT_FOUND,
                           [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                             return session.GetValue(id, name, &foundType, &found);
                           });
  if (status != ERROR_SUCCESS) return status;
  if (type) *type = foundType;
  auto needed = static_cast<uint32_t>(found.size());
  if (!size) return ERROR_SUCCESS;
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, found.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS SetValue(HKEY key, std::wstring_view name, uint32_t type, const uint8_t* data,
                 uint32_t size) {
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  if (name.size() > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  return WithKey(key, Mode::Create, ERROR_FILE_NOT_FOUND,
                 [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                   return session.PutValue(id, name, type, data, size);
                 });
}

LSTATUS DeleteValue(HKEY key, std::wstring_view name) {
  return WithKey(key, Mode::Modify, ERROR_FILE_NOT_FOUND,
                 [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                   return session.RemoveValue(id, name);
                 });
}

LSTATUS EnumKey(HKEY key, uint32_t index, std::wstring* name) {
  std::wstring found;
  LSTATUS status = WithKey(key, Mode::Read, ERROR_NO_MORE_ITEMS,
                           [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                             return session.ChildAt(id, index, &found);
                           });
  if (status == ERROR_SUCCESS && name) *name = std::move(found);
  return status;
}

LSTATUS EnumValue(HKEY key, uint32_t index, std::wstring* name, uint32_t* type,
                  std::vector<uint8_t>* data) {
  std::wstring foundName;
  uint32_t foundType = 0;
  std::vector<uint8_t> foundData;
  LSTATUS status = WithKey(key, Mode::Read, ERROR_NO_MORE_ITEMS,
                           [&](Session& session, int64_t id, const std::shared_ptr<Store::Hive>&) {
                             return session.ValueAt(id, index, &foundName, &foundType, &foundData);
                           });
  if (status != ERROR_SUCCESS) return status;
  if (name) *name = std::move(foundName);
  if (type) *type = foundType;
  if (data) *data = std::move(foundData);
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::Reg
