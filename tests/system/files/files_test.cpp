// The whole handset and its file volume: the first start formats a blank flash
// image and makes the application directories, a second start keeps them, and
// the check tool finds the volume consistent after each.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Out {
  int code = -1;
  std::string text;
};

Out run(const std::string& cmd) {
  Out o;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return o;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) o.text += buf;
  const int st = pclose(p);
  o.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

TEST(HandsetFiles, FirstStartFormatsTheVolumeAndLaterStartsKeepIt) {
  const auto img = std::filesystem::temp_directory_path() / ("files-" + std::to_string(::getpid()) + ".img");
  std::filesystem::remove(img);
  const std::string handset = std::string(HANDSET_BINARY_DIR) + "/app/handset --for 2s --flash " + img.string();
  const std::string ffsck = std::string(HANDSET_BINARY_DIR) + "/tools/ffsck/ffsck --list " + img.string();
  for (int life = 0; life < 2; ++life) {
    Out h = run(handset);
    EXPECT_NE(h.text.find("start sequence: completed"), std::string::npos) << h.text;
    Out c = run(ffsck);
    EXPECT_EQ(c.code, 0) << c.text;
    for (const char* entry : {"/tfsVersionCode.tfs 16\n", "/phonebookRecords/sb9/\n", "/mms/camera/myalbum2/thumb/\n",
                              "/sms/animation/\n", "/Operator/\n"})
      EXPECT_NE(c.text.find(entry), std::string::npos) << entry << " in life " << life << "\n" << c.text;
  }
  std::filesystem::remove(img);
}

}  // namespace
