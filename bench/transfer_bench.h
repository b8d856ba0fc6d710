// What the transfer benchmarks share: lrzsz programs on either side of a pty pair, started
// with their standard input and output on one side and waited for; the command line
// ([--only SERIES] [KB [ROUNDS]]), the random file, the rounds of a series and their median.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zarin::bench {

using Clock = std::chrono::steady_clock;

// A program with its standard input and output on fd and its messages in log; on the slave
// side it gets the pty as its controlling terminal.
inline pid_t spawn(const std::vector<std::string>& argv, int fd, bool controlling, const std::string& dir,
            const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (controlling) {
    setsid();
    ioctl(fd, TIOCSCTTY, 0);
  }
  dup2(fd, STDIN_FILENO);
  dup2(fd, STDOUT_FILENO);
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int messages = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(messages, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

inline int wait_exit(pid_t pid, Clock::duration most) {
  const auto end = Clock::now() + most;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(100);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The seconds from wall_start to when the file at path was last written (a program's exit
// status, written as it ended).
inline double seconds_until_written(const std::string& path, std::chrono::system_clock::time_point wall_start) {
  struct stat st {};
  stat(path.c_str(), &st);
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  return std::chrono::duration<double>(written - wall_start).count();
}

struct Arguments {
  std::string only;  // the one series to run, or empty: all
  std::size_t kb = 0;
  int rounds = 0;
};

inline Arguments arguments(int argc, char** argv, std::size_t default_kb, int default_rounds) {
  Arguments a;
  int arg = 1;
  if (argc > 2 && std::strcmp(argv[1], "--only") == 0) {
    a.only = argv[2];
    arg = 3;
  }
  a.kb = argc > arg ? std::strtoul(argv[arg], nullptr, 10) : default_kb;
  a.rounds = argc > arg + 1 ? std::atoi(argv[arg + 1]) : default_rounds;
  return a;
}

inline std::string bench_data(std::size_t kb, unsigned seed) {
  std::mt19937 gen(seed);
  std::string data(kb * 1000, '\0');
  for (char& c : data) c = static_cast<char>(gen() & 0xFF);
  return data;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Round: what one round found, its seconds among it.
template <typename Round>
struct Series {
  const char* name;
  std::function<Round()> run;
  std::vector<Round> rounds;
  double median_seconds() const {
    std::vector<double> t;
    for (const Round& r : rounds) t.push_back(r.seconds);
    return median(t);
  }
};

// Every series in turn, `rounds` times over (only the one named `only`, when one is).
template <typename Round, std::size_t N>
void run_rounds(Series<Round> (&series)[N], int rounds, const std::string& only) {
  for (int r = 0; r < rounds; ++r) {
    for (Series<Round>& s : series) {
      if (only.empty() || only == s.name) s.rounds.push_back(s.run());
    }
  }
}

// The throughput of series `zarin` as a share of that of series `pair`, in per cent.
template <typename Round, std::size_t N>
double per_cent_of(const Series<Round> (&series)[N], int zarin, int pair) {
  const double z = series[zarin].median_seconds();
  return z > 0 ? 100 * series[pair].median_seconds() / z : 0;
}

}  // namespace zarin::bench
