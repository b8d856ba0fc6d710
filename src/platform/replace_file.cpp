/*
 * Builds the new content under the path plus ".new" and renames it over the old file only after
 * writing, committing and closing have succeeded. replace_file() checks permission and cleans up,
 * write_beside() runs the sequence and names the step it stopped at, and copy_tail() reads the old
 * file, which still has its name and content until the rename.
 */
#include "platform/replace_file.h"

#include <array>

#include "platform/open_file.h"

namespace zarin {

namespace {

constexpr std::string_view kBesideSuffix = ".new";
constexpr uint32_t kCopyChunk = 4096;

// The bytes of the existing file past `from` onto `out`; a missing file has none.
bool copy_tail(FileSystem& files, const std::string& path, uint32_t from, int out) {
  const DosResult<int> in = files.open(path, OpenMode::kRead);
  if (!in.ok()) return in.error == DosError::kFileNotFound;
  OpenFile old(files, in.value);
  // With size 6, an old file of 10 bytes gives its last 4. One of 4 bytes is already past its end
  // here, so the first read returns 0 and nothing is added.
  if (!files.seek(in.value, from, SeekFrom::kStart).ok()) return false;
  std::array<uint8_t, kCopyChunk> chunk;
  for (;;) {
    const DosResult<uint32_t> got = files.read(in.value, chunk.data(), kCopyChunk);
    if (!got.ok()) return false;
    if (got.value == 0) return true;
    const DosResult<uint32_t> put = files.write(out, chunk.data(), got.value);
    // A full disk shows up as a short count without an error, so both are checked.
    if (!put.ok() || put.value != got.value) return false;
  }
}

ReplaceStep write_beside(FileSystem& files, const std::string& path, const std::string& beside,
                         const uint8_t* head, uint32_t size) {
  const DosResult<int> created = files.create(beside);
  if (!created.ok()) return ReplaceStep::kCreate;
  OpenFile out(files, created.value);
  const DosResult<uint32_t> put = files.write(created.value, head, size);
  if (!put.ok() || put.value != size) return ReplaceStep::kWrite;
  if (!copy_tail(files, path, size, created.value)) return ReplaceStep::kWrite;
  if (files.commit(created.value) != DosError::kNone) return ReplaceStep::kCommit;
  // Closed by hand because the destructor would drop the error. On the earlier returns the
  // destructor closes the file, before replace_file() removes it.
  if (out.close() != DosError::kNone) return ReplaceStep::kCommit;
  if (files.rename(beside, path) != DosError::kNone) return ReplaceStep::kPutInPlace;
  return ReplaceStep::kDone;
}

}  // namespace

ReplaceStep replace_file(FileSystem& files, const std::string& path, const uint8_t* head,
                         uint32_t size) {
  // A file that may not be written keeps its content, as its open for writing would fail.
  const DosResult<int> probe = files.open(path, OpenMode::kWrite);
  // The probe neither truncates nor creates, so the old content is untouched.
  if (probe.ok()) files.close(probe.value);
  else if (probe.error != DosError::kFileNotFound) return ReplaceStep::kRefused;

  const std::string beside = path + std::string(kBesideSuffix);
  const ReplaceStep step = write_beside(files, path, beside, head, size);
  // After kCreate there is no new file to remove, and after kDone the name beside has become path.
  if (step != ReplaceStep::kDone && step != ReplaceStep::kCreate) files.remove(beside);
  return step;
}

}  // namespace zarin
