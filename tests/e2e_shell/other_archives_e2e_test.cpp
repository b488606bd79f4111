// tovel on archives other programs write and on damaged ones: PAK's methods in the
// window and through the real extractor, an archive behind a banner, and a damaged
// archive whose members before the damage are listed after the reader says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e_shell/shell_e2e.h"

namespace {

namespace fs = std::filesystem;

class OtherArchives : public ShellE2e {};

TEST_F(OtherArchives, PakMethodsInTheWindowAndTheTest) {
  for (auto [name, method] : {std::pair{"CRUSHED.PAK", "CRUSHED"}, std::pair{"DISTILL.PAK", "DISTILLD"}}) {
    fs::copy_file(fs::path(PAK_FIXTURES) / name, dir / name, fs::copy_options::overwrite_existing);
    use_real_companions();
    E2eRun result = run({name}, "<dump window>T<dump tested> ");
    ASSERT_GE(result.dumps.size(), 2u) << result.output;
    const E2eScreen& window = result.dumps[0];
    EXPECT_TRUE(window.contains("LICENSE")) << window.to_string();
    EXPECT_TRUE(window.contains(method)) << window.to_string();
    EXPECT_TRUE(window.contains("11357")) << window.to_string();
    const E2eScreen& tested = result.dumps[1];
    EXPECT_TRUE(tested.contains("No errors detected.")) << tested.to_string();
  }
}

TEST_F(OtherArchives, BannerBeforeTheArchiveAndDamageAfterIt) {
  make_archive("T.ARC", {{"A.TXT", std::string(3000, 'a')}, {"B.TXT", "bee bee bee"}, {"C.TXT", std::string(900, 'c')}});
  std::string good = read_file("T.ARC");
  write_file("BANNER.ARC", "Downloaded from THE BOARD\r\n\x1A" + good);
  write_file("CUT.ARC", good.substr(0, good.size() - 10));
  use_real_companions();

  E2eRun banner = run({"banner.arc"}, "<dump window>");
  ASSERT_GE(banner.dumps.size(), 1u) << banner.output;
  for (const char* member : {"A.TXT", "B.TXT", "C.TXT"})
    EXPECT_TRUE(banner.dumps[0].contains(member)) << banner.dumps[0].to_string();

  E2eRun cut = run({"cut.arc"}, "<dump said> <dump window>");
  ASSERT_GE(cut.dumps.size(), 2u) << cut.output;
  EXPECT_TRUE(cut.dumps[0].contains("Archive file is corrupt.")) << cut.dumps[0].to_string();
  EXPECT_FALSE(cut.dumps[0].contains("not an Archive")) << cut.dumps[0].to_string();
  const E2eScreen& window = cut.dumps[1];
  EXPECT_TRUE(window.contains("A.TXT") && window.contains("B.TXT")) << window.to_string();
  EXPECT_FALSE(window.contains("C.TXT")) << window.to_string();  // cut short: not listed
}

}  // namespace
