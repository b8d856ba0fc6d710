#include "platform/replace_file.h"

#include <array>

#include "platform/open_file.h"

namespace zarin {

namespace {

constexpr uint32_t kCopyChunk = 4096;

// A write to the file beside: kCreate when the disk had no room for all of it, which a rewrite
// in place needs none of.
ReplaceStep put(FileSystem& files, int out, const uint8_t* bytes, uint32_t n) {
  const DosResult<uint32_t> r = files.write(out, bytes, n);
  if (!r.ok()) return ReplaceStep::kWrite;
  return r.value == n ? ReplaceStep::kDone : ReplaceStep::kCreate;
}

// The bytes of the existing file past `from` onto `out`; a missing file has none.
ReplaceStep copy_tail(FileSystem& files, const std::string& path, uint32_t from, int out) {
  const DosResult<int> in = files.open(path, OpenMode::kRead);
  if (!in.ok()) return in.error == DosError::kFileNotFound ? ReplaceStep::kDone : ReplaceStep::kWrite;
  OpenFile old(files, in.value);
  if (!files.seek(in.value, from, SeekFrom::kStart).ok()) return ReplaceStep::kWrite;
  std::array<uint8_t, kCopyChunk> chunk;
  for (;;) {
    const DosResult<uint32_t> got = files.read(in.value, chunk.data(), kCopyChunk);
    if (!got.ok()) return ReplaceStep::kWrite;
    if (got.value == 0) return ReplaceStep::kDone;
    if (const ReplaceStep put_chunk = put(files, out, chunk.data(), got.value); put_chunk != ReplaceStep::kDone)
      return put_chunk;
  }
}

// What became of the file beside; kCreate when it could not be made or filled for want of
// room.
ReplaceStep write_beside(FileSystem& files, const std::string& path, const uint8_t* head, uint32_t size) {
  const DosResult<NewFile> created = files.create_beside(path);
  if (!created.ok()) return ReplaceStep::kCreate;
  const std::string& beside = created.value.path;
  OpenFile out(files, created.value.handle);
  const ReplaceStep step = [&] {
    if (const ReplaceStep put_head = put(files, out.handle(), head, size); put_head != ReplaceStep::kDone)
      return put_head;
    if (const ReplaceStep put_tail = copy_tail(files, path, size, out.handle()); put_tail != ReplaceStep::kDone)
      return put_tail;
    if (files.commit(out.handle()) != DosError::kNone) return ReplaceStep::kCommit;
    if (out.close() != DosError::kNone) return ReplaceStep::kCommit;
    if (files.rename(beside, path) != DosError::kNone) return ReplaceStep::kPutInPlace;
    return ReplaceStep::kDone;
  }();
  if (step != ReplaceStep::kDone) {
    out.close();
    files.remove(beside);
  }
  return step;
}

// The first `size` bytes written over the old ones; a missing file is created, and removed
// again when it could not be written whole.
ReplaceStep rewrite_in_place(FileSystem& files, const std::string& path, const uint8_t* head, uint32_t size) {
  DosResult<int> opened = files.open(path, OpenMode::kWrite);
  const bool created = opened.error == DosError::kFileNotFound;
  if (created) opened = files.create(path);
  if (!opened.ok()) return ReplaceStep::kCreate;
  OpenFile file(files, opened.value);
  const ReplaceStep step = [&] {
    const DosResult<uint32_t> put = files.write(opened.value, head, size);
    if (!put.ok() || put.value != size) return ReplaceStep::kWrite;
    if (files.commit(opened.value) != DosError::kNone) return ReplaceStep::kCommit;
    return ReplaceStep::kDone;
  }();
  file.close();
  if (created && step != ReplaceStep::kDone) files.remove(path);
  return step;
}

}  // namespace

ReplaceStep replace_file(FileSystem& files, const std::string& path, const uint8_t* head,
                         uint32_t size) {
  // Through a link the file it leads to is replaced, and the link stays.
  const std::string target = files.true_name(path);
  // A file that may not be written keeps its content, as its open for writing would fail.
  const DosResult<int> probe = files.open(target, OpenMode::kWrite);
  if (probe.ok()) files.close(probe.value);
  else if (probe.error != DosError::kFileNotFound) return ReplaceStep::kRefused;

  const ReplaceStep step = write_beside(files, target, head, size);
  if (step == ReplaceStep::kCreate) return rewrite_in_place(files, target, head, size);
  return step;
}

}  // namespace zarin
