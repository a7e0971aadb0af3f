// The progress line: on a terminal only, off with --quiet, and gone before the closing line.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "pdf_builder.h"
#include "prcwriter/builders.h"

namespace marlin::e2e {
namespace {

struct TerminalRun {
  int status = -1;
  std::string text;  // stdout and stderr as the terminal got them
};

// Runs the program with a pseudo-terminal as its standard input, output and error.
TerminalRun RunOnTerminal(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> owned{program.string()};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : owned) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) {
    return run;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) {
      break;  // EIO once the child has closed the terminal
    }
    run.text.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ProgressLine : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    const std::vector<std::uint8_t> prc =
        prcwriter::SingleMeshModel(prcwriter::GridTess(400000)).Write({});
    pdf_ = dir_ / "grid.pdf";
    WriteWholeFile(pdf_, MakePdf({{Stream3D{std::string(prc.begin(), prc.end()), "PRC", true}}}));
  }
  TerminalRun Export(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--no-input",
                                  "--temp-dir",
                                  temp_.string(),
                                  "export",
                                  pdf_.string(),
                                  "-o",
                                  (dir_ / "out.vtk").string(),
                                  "--force"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunOnTerminal(BuiltInstallation().program(), args);
  }
  fs::path pdf_;
};

TEST_F(ProgressLine, ShownOnATerminalAndClearedBeforeTheClosingLine) {
  const TerminalRun run = Export({"--progress-after", "0"});
  ASSERT_EQ(run.status, 0) << run.text;
  const auto first = run.text.find("\rmarlin: grid.pdf: ");
  ASSERT_NE(first, std::string::npos) << run.text;
  const auto closing = run.text.find("exported 1 meshes");
  ASSERT_NE(closing, std::string::npos) << run.text;
  EXPECT_LT(first, closing);
  // The last thing before the closing line takes the progress line away.
  EXPECT_EQ(run.text.rfind("\r\033[K", closing), closing - 4) << run.text;
  EXPECT_EQ(run.text.find("\rmarlin: grid.pdf: ", closing), std::string::npos);
}

TEST_F(ProgressLine, NotShownWithQuietNorForAShortExportNorOffATerminal) {
  for (const auto& extra : std::vector<std::vector<std::string>>{
           {"--progress-after", "0", "--quiet"}, {"--progress-after", "60000"}}) {
    const TerminalRun run = Export(extra);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(run.text.find("marlin: grid.pdf:"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find('\033'), std::string::npos) << run.text;
  }
  const MarlinRun piped =
      ExportTest::Export(pdf_, dir_ / "out.vtk", {"--force", "--progress-after", "0"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace marlin::e2e
