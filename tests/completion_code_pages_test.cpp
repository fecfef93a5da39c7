// The code pages the bash completion offers after --codepage= are the ones
// a table's language-driver byte can name that iconv knows, and UTF-8; the
// program takes each of them, as FROM and as TO.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/codepage_option.h"
#include "platform/codepage.h"
#include "table/table_names.h"

namespace {

// The names of the completion's one line `_karvelo_code_pages='...'`.
std::set<std::string> CompletionCodePages() {
  std::ifstream in(KARVELO_SOURCE_DIR "/completion/karvelo");
  const std::string lead = "_karvelo_code_pages='";
  std::set<std::string> pages;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(lead, 0) != 0) continue;
    std::istringstream names(line.substr(lead.size(), line.rfind('\'') - lead.size()));
    for (std::string name; names >> name;) pages.insert(name);
  }
  return pages;
}

TEST(CompletionCodePages, AreTheLanguageDriversCodePagesIconvKnowsAndUtf8) {
  std::set<std::string> expected = {"UTF-8"};
  for (int driver = 0; driver <= 0xFF; ++driver) {
    const std::string page = CodePageOfLanguageDriver(uint8_t(driver));
    if (!page.empty() && !plat::CodePageName(page).empty()) expected.insert(page);
  }
  const std::set<std::string> offered = CompletionCodePages();
  EXPECT_EQ(offered, expected);
  for (const std::string& page : offered) EXPECT_EQ(CodePageOptionProblem(page + ":" + page), "") << page;
}

}  // namespace
