// zarin-noise-proxy --seed N --flip P --drop P -- PROGRAM [ARG...]
//
// A noisy line for transfer tests: runs PROGRAM on a pty of its own and relays bytes between
// that pty and the proxy's standard input and output, flipping one bit of a byte with
// probability P (--flip) and dropping a byte with probability P (--drop), in both directions,
// from a seeded generator so that a run can be repeated. Exits with the program's status.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "line_noise.h"

namespace {

bool write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
    } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
      return false;
    } else {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
  return true;
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: zarin-noise-proxy --seed N --flip P --drop P -- PROGRAM [ARG...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long seed = 1;
  double flip = 0, drop = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (i + 1 >= argc) usage();
    if (a == "--seed") seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--flip") flip = std::strtod(argv[++i], nullptr);
    else if (a == "--drop") drop = std::strtod(argv[++i], nullptr);
    else usage();
  }
  if (i + 1 >= argc) usage();
  char** program = argv + i + 1;

  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  // The program's messages go where the proxy's go, not onto the line.
  const int messages = dup(STDERR_FILENO);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    dup2(messages, STDERR_FILENO);
    close(messages);
    execvp(program[0], program);
    std::_Exit(127);
  }
  close(messages);

  // One generator per direction: what one side sends does not change the other's noise.
  zarin::test::LineNoise to_program(seed * 2 + 1, flip, drop);
  zarin::test::LineNoise to_line(seed * 2 + 2, flip, drop);
  std::vector<char> buf(4096);
  bool line_open = true;
  for (;;) {
    pollfd fds[2] = {{line_open ? STDIN_FILENO : -1, POLLIN, 0}, {master, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
      if (n > 0) write_all(master, to_program.pass(buf.data(), static_cast<std::size_t>(n)));
      else if (n == 0 || errno != EINTR) line_open = false;
      if (!line_open) break;  // the line hung up: so does the program's terminal
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(master, buf.data(), buf.size());
      if (n > 0) {
        if (!write_all(STDOUT_FILENO, to_line.pass(buf.data(), static_cast<std::size_t>(n)))) break;
      } else if (n == 0 || errno != EINTR) {
        break;  // the program's side has closed
      }
    }
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
