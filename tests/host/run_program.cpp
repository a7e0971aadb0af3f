#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace marlin::host::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::string>& extra_env, const std::string& stdin_path) {
  ProgramRun run;
  char out_path[] = "/tmp/marlin-run-out-XXXXXX";
  char err_path[] = "/tmp/marlin-run-err-XXXXXX";
  const int out_fd = ::mkstemp(out_path);
  const int err_fd = ::mkstemp(err_path);
  std::vector<std::string> env_storage;
  for (char** e = environ; *e != nullptr; ++e)
    env_storage.emplace_back(*e);
  for (const std::string& entry : extra_env)
    env_storage.push_back(entry);
  std::vector<char*> env;
  for (std::string& entry : env_storage)
    env.push_back(entry.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_storage(args);
  std::vector<char*> argv;
  for (std::string& arg : arg_storage)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    run.err = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
  }
  ::close(out_fd);
  ::close(err_fd);
  run.out = Slurp(out_path);
  run.err += Slurp(err_path);
  ::unlink(out_path);
  ::unlink(err_path);
  return run;
}

}  // namespace marlin::host::testing
