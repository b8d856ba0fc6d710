/*
 * Splits the typed line at white space and makes each word a path; a word whose last component
 * holds "*" or "?" is replaced by the files the directory search finds.
 */
#include "transfer/batch_names.h"

#include <sstream>

#include "platform/files.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

std::vector<std::string> batch_names(FileSystem& files, Machine& machine, const std::string& typed) {
  std::vector<std::string> out;
  std::istringstream words(typed);
  std::string word;
  while (words >> word) {
    const std::string path = file_path(machine, word);
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.find_first_of("*?") == std::string::npos) {
      out.push_back(path);
      continue;
    }
    // The slash stays with the directory, so joining it to a found name gives a path again:
    // "a/b*.txt" splits into "a/" and "b*.txt". Without a slash the directory is empty and the
    // bare names are listed.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const DosResult<std::vector<DirEntry>> found = files.find(dir.empty() ? "" : dir, last);
    for (const DirEntry& e : found.value) {
      if (!e.is_directory) out.push_back(dir + e.name);
    }
  }
  return out;
}

}  // namespace zarin
