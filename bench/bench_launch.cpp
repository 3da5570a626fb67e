// Launch cost of the game: the whole process of `closedcity --version`, and of a headless start
// to the first frame of "Map0" and exit (`step 1`, `quit` on the driver), with a warm cache (one
// run first builds the navmesh cache and warms the file cache).
//
//   bench_launch [--runs N] [--app PATH]        wall and CPU time (user + system), median of N
//                                               interleaved runs of each
//   bench_launch --callgrind [--app PATH]       instructions of each, counted by callgrind (the
//                                               figure to compare between commits)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double wall = 0.0, cpu = 0.0;  // seconds
  bool ok = false;
};

// Runs `args` with `input` on its stdin and its output thrown away; times the whole process.
Run Spawn(const std::vector<std::string>& args, const std::string& input) {
  int in[2];
  if (pipe(in) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    return {};
  }
  if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size())) {
    // The program may have ended without reading; its status tells.
  }
  close(in[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Instructions of one run under callgrind (the totals line of its output file); -1 on failure.
long long Instructions(const std::vector<std::string>& args, const std::string& input) {
  const std::string out = (std::filesystem::temp_directory_path() / ("bench-launch-" + std::to_string(getpid()) + ".cg")).string();
  std::vector<std::string> full = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
  full.insert(full.end(), args.begin(), args.end());
  if (!Spawn(full, input).ok) return -1;
  std::ifstream f(out);
  std::string line;
  long long total = -1;
  while (std::getline(f, line))
    if (line.rfind("totals:", 0) == 0) total = std::atoll(line.c_str() + 7);
  std::filesystem::remove(out);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::string app = CC_APP_PATH;
  int runs = 11;
  bool callgrind = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--app") == 0 && i + 1 < argc) app = argv[++i];
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--callgrind") == 0) callgrind = true;
  }
  const std::string data = (std::filesystem::temp_directory_path() / "cc-bench-launch").string();
  std::filesystem::create_directories(data);
  const std::vector<std::string> version = {app, "--version"};
  const std::vector<std::string> launch = {app, "--headless", "--driver", "--scene", "Map0", "--data-dir", data};
  const std::string steps = "step 1\nquit\n";
  if (!Spawn(launch, steps).ok || !Spawn(version, "").ok) {  // warms the caches (the navmesh first of all)
    std::fprintf(stderr, "%s did not run\n", app.c_str());
    return 1;
  }
  if (callgrind) {
    std::printf("--version: %.1f M instructions\n", double(Instructions(version, "")) / 1e6);
    std::printf("headless launch to the first frame of Map0 and exit: %.1f M instructions\n", double(Instructions(launch, steps)) / 1e6);
    return 0;
  }
  std::vector<double> vw, vc, lw, lc;
  for (int i = 0; i < runs; ++i) {
    const Run v = Spawn(version, "");
    const Run l = Spawn(launch, steps);
    if (!v.ok || !l.ok) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    vw.push_back(v.wall);
    vc.push_back(v.cpu);
    lw.push_back(l.wall);
    lc.push_back(l.cpu);
  }
  std::printf("median of %d interleaved runs (wall / CPU user+system):\n", runs);
  std::printf("  --version:                               %6.1f ms / %6.1f ms\n", Median(vw) * 1e3, Median(vc) * 1e3);
  std::printf("  headless launch to the first Map0 frame: %6.1f ms / %6.1f ms\n", Median(lw) * 1e3, Median(lc) * 1e3);
  return 0;
}
