// The table of check-fix kinds: one instance of each kind per table, made
// the first time any lookup needs it, in the table's order, and deleted with
// the table. Because each kind exists once, a group and an item's detect
// entries of the same type share one object and its state.
//
// Threads: built lazily without a lock; use from the job thread only.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bankassist/engine/checkfix/icheckfix.h"

namespace Vantrel::Assistant {

struct CheckFixKindRow {
  const char* typeName;  // as configurations write it: "registry", "host", ...
  std::unique_ptr<ICheckFix> (*make)();
};

class CheckFixFactory {
 public:
  explicit CheckFixFactory(std::span<const CheckFixKindRow> rows) : rows_(rows) {}
  CheckFixFactory(const CheckFixFactory&) = delete;
  CheckFixFactory& operator=(const CheckFixFactory&) = delete;

  // The kind registered under exactly `typeName`, or null.
  ICheckFix* Find(std::string_view typeName);

 private:
  void Build();

  std::span<const CheckFixKindRow> rows_;
  bool built_ = false;
  std::vector<std::pair<std::string, std::unique_ptr<ICheckFix>>> kinds_;
};

// The program's kinds, in the order of the check-fix kinds' table (defined
// with the kinds).
std::span<const CheckFixKindRow> BuiltInCheckFixKinds();

// The process's factory over BuiltInCheckFixKinds(), kept until exit.
CheckFixFactory& GlobalCheckFixFactory();

// GlobalCheckFixFactory().Find(typeName).
ICheckFix* FindCheckFix(std::string_view typeName);

}  // namespace Vantrel::Assistant
