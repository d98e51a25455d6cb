// Russian texts of the computing libraries are code page 1251 strings: a literal holding a
// character outside ASCII reaches its message through _cp (the conversion at compile time). The
// check reads the sources: a literal (or a run of adjacent literals) with a byte above 127 and no
// _cp is named with its file and line. The window code (folders named qt) meets Qt in UTF-8 and
// is not read; a literal kept in UTF-8 on purpose (a table converted where it is used) carries
// the comment "// utf-8:" on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TFound {
  int Line = 0;
  std::string Text;
};

bool HighBytes(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

bool IdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The literals of one source text that hold bytes above 127 without their conversion.
std::vector<TFound> UnconvertedLiterals(const std::string& S) {
  std::vector<TFound> out;
  std::vector<std::string> lines;
  {
    std::istringstream in(S);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  auto marked = [&](int Line) {
    return Line >= 1 && Line <= static_cast<int>(lines.size()) &&
           lines[static_cast<size_t>(Line - 1)].find("// utf-8:") != std::string::npos;
  };
  const size_t n = S.size();
  size_t i = 0;
  int line = 1;
  // the literal run being gathered
  bool inRun = false, runHigh = false, runCp = false;
  int runLine = 0;
  std::string runText;
  auto endRun = [&] {
    if (inRun && runHigh && !runCp && !marked(runLine)) out.push_back({runLine, runText});
    inRun = runHigh = runCp = false;
    runText.clear();
  };
  while (i < n) {
    const char c = S[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (S.compare(i, 2, "//") == 0) {
      while (i < n && S[i] != '\n') ++i;
      continue;
    }
    if (S.compare(i, 2, "/*") == 0) {
      const size_t e = S.find("*/", i + 2);
      const size_t stop = e == std::string::npos ? n : e + 2;
      line += static_cast<int>(std::count(S.begin() + static_cast<std::ptrdiff_t>(i),
                                          S.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
      i = stop;
      continue;
    }
    if (c == '\'' && !(i > 0 && IdChar(S[i - 1]) && !(S[i - 1] == 'u' || S[i - 1] == 'U' ||
                                                       S[i - 1] == 'L' || S[i - 1] == '8'))) {
      ++i;
      while (i < n && S[i] != '\'' && S[i] != '\n') i += S[i] == '\\' ? 2 : 1;
      ++i;
      endRun();
      continue;
    }
    if (c == '"') {
      std::string lit;
      const int at = line;
      if (i > 0 && S[i - 1] == 'R') {
        const size_t open = S.find('(', i);
        const std::string close = ")" + S.substr(i + 1, open - i - 1) + "\"";
        const size_t e = S.find(close, open);
        const size_t stop = e == std::string::npos ? n : e;
        lit = S.substr(open + 1, stop - open - 1);
        line += static_cast<int>(std::count(lit.begin(), lit.end(), '\n'));
        i = stop == n ? n : stop + close.size();
      } else {
        size_t j = i + 1;
        while (j < n && S[j] != '"' && S[j] != '\n') j += S[j] == '\\' ? 2 : 1;
        lit = S.substr(i + 1, j - i - 1);
        i = j + 1;
      }
      size_t k = i;
      while (k < n && IdChar(S[k])) ++k;
      const std::string suffix = S.substr(i, k - i);
      i = k;
      if (!inRun) {
        inRun = true;
        runLine = at;
      }
      runHigh = runHigh || HighBytes(lit);
      runCp = runCp || suffix == "_cp";
      runText += lit;
      continue;
    }
    endRun();
    ++i;
  }
  endRun();
  return out;
}

TEST(CpLiterals, TheCheckFindsWhatItShould) {
  const std::string src =
      "auto a = \"при X=\" + x;\n"                   // found, line 1
      "auto b = \"при \"_cp + x;\n"                   // converted
      "auto c = \"шаг \"\n  \"DX=\"_cp;\n"            // a run converted by its last part
      "// \"в комментарии\"\n"                        // a comment
      "/* \"в блоке\"\n */ char q = '\"'; auto d = \"ASCII\";\n"
      "auto e = R\"(сырой \" текст)\";\n"             // found, line 8
      "auto f = \"таблица\";  // utf-8: converted where used\n"
      "int g = 1'000; auto h = \"и\";\n";             // found, line 10
  const std::vector<TFound> f = UnconvertedLiterals(src);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].Line, 1);
  EXPECT_EQ(f[1].Line, 8);
  EXPECT_EQ(f[2].Line, 10);
}

TEST(CpLiterals, ComputingLibrariesConvertEveryRussianLiteral) {
  const fs::path root = CORVESTA_SOURCE_ROOT;
  std::string report;
  int files = 0;
  for (const char* lib : {"foundation", "linedata", "models", "synthesis", "scans", "plotting", "grid",
                          "app"}) {
    const fs::path dir = root / lib;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->is_directory() && it->path().filename() == "qt") {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++files;
      for (const TFound& f : UnconvertedLiterals(text))
        report += fs::relative(it->path(), root).string() + ":" + std::to_string(f.Line) + ": \"" +
                  f.Text + "\"\n";
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_EQ(report, "") << "literals without _cp:\n" << report;
}

}  // namespace
