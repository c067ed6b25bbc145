// Headless: no display at all. The program runs on this thread on the virtual
// clock; recorders and --bench see every frame, and nothing is posted for a
// presenter.
#include "host/frontend.h"
#include "host/session.h"

namespace host {

namespace {
class HeadlessFrontend : public Frontend {
 public:
  int Run(Session& session) override { return session.RunProgram(); }
};
}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend(Session&, std::string&) {
  return std::make_unique<HeadlessFrontend>();
}

}  // namespace host
