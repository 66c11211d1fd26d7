// The text table generator: a translation's rows, the English fallback, the
// placeholder of a label without text, escapes in the output, and the files
// it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Dir {
  fs::path path = fs::temp_directory_path() / ("textgen-" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() { fs::remove_all(path); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return (path / name).string();
  }
};

// The English soft keys 0 to 183, each "S<number>", after the given label rows.
std::string English(const std::string& labels) {
  std::string s = "# English\n[labels]\n" + labels + "[softkeys]\n";
  for (int i = 0; i < 184; ++i) s += std::to_string(i) + "\tS" + std::to_string(i) + "\n";
  return s;
}

int Generate(const Dir& d, const std::string& en, const std::string& id = "[labels]\n") {
  const std::string cmd = std::string(HANDSET_BINARY_DIR) + "/tools/textgen/textgen " + (d.path / "out.cpp").string() +
                          " " + d.Write("en.txt", en) + " " + d.Write("id.txt", id) + " " + d.Write("vi.txt", "") +
                          " " + d.Write("th.txt", "") + " 2>/dev/null";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Output(const Dir& d) {
  std::ifstream f(d.path / "out.cpp");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(TextGen, TranslationsFallBackToEnglishAndUnwrittenLabelsArePlaceholders) {
  Dir d;
  ASSERT_EQ(Generate(d, English("1\tOn\n2\tA \"quoted\"\\ntext\n"), "[labels]\n1\tAktif\n[softkeys]\n3\tYa\n"), 0);
  const std::string out = Output(d);
  // English: its own rows, a placeholder for label 3, the escapes kept as C escapes.
  EXPECT_NE(out.find("    \"On\",\n    \"A \\\"quoted\\\"\\ntext\",\n    \"L3\",\n"), std::string::npos);
  // Indonesian: its own label 1, the English label 2, its own soft key 3 beside the English ones.
  EXPECT_NE(out.find("    \"Aktif\",\n    \"A \\\"quoted\\\"\\ntext\",\n"), std::string::npos);
  EXPECT_NE(out.find("    \"S2\",\n    \"Ya\",\n    \"S4\",\n"), std::string::npos);
  // UTF-8 is written as octal escapes.
  Dir t;
  ASSERT_EQ(Generate(t, English("5\t\xE0\xB8\xA0\n")), 0);
  EXPECT_NE(Output(t).find("\"\\340\\270\\240\""), std::string::npos);
}

TEST(TextGen, BadFilesAreRefused) {
  const struct {
    const char* what;
    std::string en;
  } cases[] = {
      {"label past the table", English("3359\tX\n")},
      {"label given twice", English("7\tA\n7\tB\n")},
      {"not UTF-8", English("7\t\xC3(\n")},
      {"unknown escape", English("7\ta\\tb\n")},
      {"row outside a section", "7\tA\n" + English("")},
      {"soft key missing", "[labels]\n[softkeys]\n0\tA\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Dir d;
    EXPECT_EQ(Generate(d, c.en), 1);
  }
}

}  // namespace
