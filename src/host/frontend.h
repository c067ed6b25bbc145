// A frontend shows the machine to a person (window, terminal) or to nobody
// (headless). It runs the program through the session and returns its exit code.
#pragma once

#include <memory>
#include <string>

namespace host {

class Session;

class Frontend {
 public:
  virtual ~Frontend() = default;
  virtual int Run(Session& session) = 0;
};

// Each returns nullptr and sets why when it cannot run here.
std::unique_ptr<Frontend> MakeHeadlessFrontend(std::string& why);
std::unique_ptr<Frontend> MakeWindowFrontend(Session& session, std::string& why);
std::unique_ptr<Frontend> MakeTerminalFrontend(Session& session, std::string& why);

}  // namespace host
