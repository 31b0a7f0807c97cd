/*
 * Makes each table's kind objects on its first lookup and then finds them by exact name with a
 * linear search in table order, so the first of two rows with the same name wins. The global
 * factory is a function-local static over the built-in rows.
 */
#include "bankassist/engine/checkfix/checkfix_factory.h"

namespace Vantrel::Assistant {

void CheckFixFactory::Build() {
  built_ = true;
  kinds_.reserve(rows_.size());
  for (const CheckFixKindRow& row : rows_) kinds_.emplace_back(row.typeName, row.make());
}

ICheckFix* CheckFixFactory::Find(std::string_view typeName) {
  if (!built_) Build();
  for (auto& [name, kind] : kinds_)
    if (name == typeName) return kind.get();
  return nullptr;
}

CheckFixFactory& GlobalCheckFixFactory() {
  static CheckFixFactory factory(BuiltInCheckFixKinds());
  return factory;
}

ICheckFix* FindCheckFix(std::string_view typeName) {
  return GlobalCheckFixFactory().Find(typeName);
}

}  // namespace Vantrel::Assistant
