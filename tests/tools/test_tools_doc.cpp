// docs/tools.md documents every command of the harness: the entries of its "Commands" section
// (lines "- `NAME ...`") held against the usage lines the harness prints when run without
// arguments, the list its dispatcher looks commands up in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

// The harness's commands, from its own list of usage lines.
std::set<std::string> HarnessCommands() {
  const testsupport::TBatchRun all = testsupport::RunBatch("");
  EXPECT_EQ(all.status, 2) << all.out;
  std::set<std::string> names;
  std::istringstream lines(all.out);
  const std::string lead = "  corvesta-batch ";
  for (std::string l; std::getline(lines, l);)
    if (l.rfind(lead, 0) == 0)
      names.insert(l.substr(lead.size(), l.find(' ', lead.size()) - lead.size()));
  return names;
}

// The commands the document lists: the first word of each top-level entry of its "## Commands"
// section, with the line of the entry (a name listed twice is reported).
std::map<std::string, int> DocumentedCommands(const std::string& Text, std::string& Twice) {
  std::map<std::string, int> names;
  std::istringstream lines(Text);
  bool inCommands = false;
  int n = 0;
  for (std::string l; std::getline(lines, l);) {
    ++n;
    if (l.rfind("## ", 0) == 0) inCommands = l == "## Commands";
    if (!inCommands || l.rfind("- `", 0) != 0) continue;
    const size_t end = l.find_first_of(" `", 3);
    const std::string name = l.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    if (!names.emplace(name, n).second) Twice += " " + name;
  }
  return names;
}

TEST(ToolsDoc, EveryHarnessCommandIsDocumented) {
  const std::set<std::string> harness = HarnessCommands();
  ASSERT_GT(harness.size(), 50u) << "no list of commands from the harness";
  const std::string doc = testsupport::SourceRoot() + "/docs/tools.md";
  std::string twice;
  const std::map<std::string, int> listed = DocumentedCommands(testsupport::ReadFile(doc), twice);
  ASSERT_FALSE(listed.empty()) << doc << ": no \"## Commands\" section with \"- `NAME ...`\" entries";
  EXPECT_EQ(twice, "") << doc << ": listed more than once";
  for (const std::string& c : harness)
    EXPECT_TRUE(listed.count(c)) << c << ": a command of corvesta-batch missing from " << doc;
  for (const auto& [c, line] : listed)
    EXPECT_TRUE(harness.count(c)) << doc << ":" << line << ": " << c
                                  << " is documented but corvesta-batch has no such command";
}

}  // namespace
