// list: a file or standard input through the pager.
#include "tests/companions_tools/tool_run.h"

namespace {

const std::string list_program = std::string(TOVEL_DOSBIN) + "/list";

using ListTool = ToolTest;

TEST_F(ListTool, ShowsAFileByItsDosNameThroughThePager) {
  write_file("Read Me.Text", "first line\nsecond line\n");
  std::vector<std::string> env = {"TOVEL_DRIVES=D=" + dir, "PAGER=cat -n"};
  ToolRun run = run_tool(list_program, {"D:\\README~1.TEX"}, env, "", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "     1\tfirst line\n     2\tsecond line\n");
  // A host path works as well.
  run = run_tool(list_program, {path("Read Me.Text")}, {"PAGER=cat"}, "", "");
  EXPECT_EQ(run.out, "first line\nsecond line\n");
}

TEST_F(ListTool, ShowsStandardInputWithS) {
  ToolRun run = run_tool(list_program, {"/s"}, {"PAGER=cat"}, "piped text\n", dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "piped text\n");
}

TEST_F(ListTool, MissingFilesAndPagers) {
  ToolRun run = run_tool(list_program, {"NOSUCH.TXT"}, {"PAGER=cat"}, "", dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("NOSUCH.TXT"), std::string::npos);
  // Without a pager that starts, the text is still shown.
  run = run_tool(list_program, {"/S"}, {"PAGER=/nonexistent/pager"}, "still seen\n", dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "still seen\n");
}

}  // namespace
