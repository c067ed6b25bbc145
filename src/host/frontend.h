// A frontend shows the machine to a person (window, terminal, web page) or to nobody
// (headless). It runs the program through the session and returns its exit
// code. Which frontends a build has is one table (frontend_table.cpp).
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/options.h"

namespace host {

class Session;

class Frontend {
 public:
  virtual ~Frontend() = default;
  virtual int Run(Session& session) = 0;
};

// Returns nullptr and sets why when the frontend cannot run here.
using MakeFrontendFn = std::unique_ptr<Frontend> (*)(Session& session, std::string& why);

struct FrontendRow {
  FrontendKind kind;
  const char* name;     // as --frontend takes it
  MakeFrontendFn make;  // nullptr: not in this build
  bool automatic;       // tried, in the table's order, without --frontend
};

// Every frontend kind, whether or not this build has it.
std::span<const FrontendRow> Frontends();

// The frontend asked for, or without one the first automatic row that can
// run here. nullptr with the line to print (no "tavorin: ") when none can.
std::unique_ptr<Frontend> ChooseFrontend(FrontendKind asked, Session& session, std::string& refusal);

// The makers the table names; each lives in its frontend's folder.
std::unique_ptr<Frontend> MakeHeadlessFrontend(Session& session, std::string& why);
std::unique_ptr<Frontend> MakeWindowFrontend(Session& session, std::string& why);
std::unique_ptr<Frontend> MakeTerminalFrontend(Session& session, std::string& why);
std::unique_ptr<Frontend> MakeWebFrontend(Session& session, std::string& why);

}  // namespace host
