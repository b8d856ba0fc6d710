// zarin-noise-proxy --seed N --flip P --drop P [--from TEXT] [--messages-on-line] -- PROGRAM [ARG...]
//
// A noisy line for transfer tests: runs PROGRAM on a pty of its own and relays bytes between
// that pty and the proxy's standard input and output, flipping one bit of a byte with
// probability P (--flip) and dropping a byte with probability P (--drop), in both directions,
// from a seeded generator so that a run can be repeated. With --from the line is clean until
// TEXT has come from the program (a shell's prompt and a command typed into it pass whole;
// the noise starts with the transfer the command starts); TEXT may hold \xHH, \r, \n and \\.
// The program's messages (its standard error) go where the proxy's go, or with
// --messages-on-line onto its pty with the rest (a shell's prompt, its programs' messages).
// Exits with the program's status.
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
#include <utility>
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
  std::fprintf(stderr, "usage: zarin-noise-proxy --seed N --flip P --drop P [--from TEXT] [--messages-on-line] -- PROGRAM [ARG...]\n");
  std::exit(2);
}

std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::strtoul(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
  }
  return out;
}

// Finds the end of `text` in a stream that comes in pieces.
class Marker {
 public:
  explicit Marker(std::string text) : text_(std::move(text)), seen_(text_.empty()) {}
  bool seen() const { return seen_; }
  // How much of the piece comes up to the end of the text (all of it while the text is still
  // to come); after the text, 0.
  std::size_t clean_part(const char* in, std::size_t n) {
    if (seen_) return 0;
    for (std::size_t i = 0; i < n; ++i) {
      tail_ += in[i];
      if (tail_.size() > text_.size()) tail_.erase(0, 1);
      if (tail_ == text_) {
        seen_ = true;
        return i + 1;
      }
    }
    return n;
  }

 private:
  std::string text_;
  std::string tail_;
  bool seen_;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned long long seed = 1;
  double flip = 0, drop = 0;
  std::string from;
  bool messages_on_line = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "--messages-on-line") {
      messages_on_line = true;
      continue;
    }
    if (i + 1 >= argc) usage();
    if (a == "--seed") seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--flip") flip = std::strtod(argv[++i], nullptr);
    else if (a == "--drop") drop = std::strtod(argv[++i], nullptr);
    else if (a == "--from") from = unescaped(argv[++i]);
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
    if (!messages_on_line) dup2(messages, STDERR_FILENO);
    close(messages);
    execvp(program[0], program);
    std::_Exit(127);
  }
  close(messages);

  // One generator per direction: what one side sends does not change the other's noise.
  zarin::test::LineNoise to_program(seed * 2 + 1, flip, drop);
  zarin::test::LineNoise to_line(seed * 2 + 2, flip, drop);
  Marker start(from);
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
      if (n > 0) {
        const auto got = static_cast<std::size_t>(n);
        write_all(master, start.seen() ? to_program.pass(buf.data(), got) : std::string(buf.data(), got));
      } else if (n == 0 || errno != EINTR) {
        line_open = false;
      }
      if (!line_open) break;  // the line hung up: so does the program's terminal
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(master, buf.data(), buf.size());
      if (n > 0) {
        const auto got = static_cast<std::size_t>(n);
        const std::size_t clean = start.clean_part(buf.data(), got);
        const std::string out = std::string(buf.data(), clean) + to_line.pass(buf.data() + clean, got - clean);
        if (!write_all(STDOUT_FILENO, out)) break;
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
