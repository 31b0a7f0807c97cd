// The job of one asyncallc: runs the command on the job thread and hands its
// result to the page's callback before the next job starts.
#pragma once
#include <array>
#include <memory>

#include "bankassist/pagehost/jobs.h"
#include "bankassist/pagehost/variant.h"

namespace Vantrel::UI {

class CDVDialog;

class ExternalAsyncThread : public Model::IThreadParameter {
 public:
  // `callback` is kept only when it is an object; the five values are the
  // command and its four arguments.
  ExternalAsyncThread(std::shared_ptr<CDVDialog> host, const Variant& callback,
                      const std::array<Variant, 5>& commandAndArgs);
  void Run() override;
  void Release() override;

 private:
  std::shared_ptr<CDVDialog> host_;
  Variant callback_;
  std::array<Variant, 5> commandAndArgs_;
};

}  // namespace Vantrel::UI
