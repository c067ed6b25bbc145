// The frontend table against the command line: each kind has one row, and
// the name in it is the one --frontend takes for that kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/frontend.h"
#include "host/options.h"

namespace {

TEST(FrontendTable, EveryKindHasOneRowWhoseNameTheCommandLineTakesForIt) {
  std::set<host::FrontendKind> kinds;
  for (const host::FrontendRow& row : host::Frontends()) {
    EXPECT_TRUE(kinds.insert(row.kind).second) << row.name << " twice";
    const char* argv[] = {"tavorin", "--frontend", row.name, "--frames", "1"};
    const host::ParseResult parsed = host::ParseCommandLine(5, argv);
    ASSERT_TRUE(parsed.options.has_value()) << row.name;
    EXPECT_EQ(parsed.options->frontend, row.kind) << row.name;
  }
  for (host::FrontendKind kind : {host::FrontendKind::kWindow, host::FrontendKind::kTerminal,
                                  host::FrontendKind::kWeb, host::FrontendKind::kHeadless}) {
    EXPECT_EQ(kinds.count(kind), 1u) << static_cast<int>(kind);
  }
  EXPECT_EQ(kinds.count(host::FrontendKind::kAuto), 0u) << "the automatic choice is not a frontend";
}

}  // namespace
