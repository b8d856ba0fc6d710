/*
 * Decides what becomes of each file a sender offers. choose_directory stores the target, then
 * accept reduces and checks the offered name, looks it up in the opened directory and returns
 * either an open file or a reason, and finish settles size and time and closes the file. Lookup,
 * removal and creation within one accept go through the same directory handle, so they act on one
 * directory even if its path is renamed meanwhile.
 */
#include "transfer/incoming_files.h"

#include "frame/beep_wait.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "transfer/transfer_prompts.h"

namespace zarin {

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

bool is_c1(char32_t c) { return c >= kFirstC1 && c <= kLastC1; }
bool is_c0_or_delete(uint8_t b) { return b < kFirstPrintable || b == kDelete; }

// A C0 control or DEL anywhere, or a C1 control: encoded in UTF-8, or as a byte of its own
// that is no part of a UTF-8 character (an 8-bit terminal takes 9Bh for CSI).
bool has_control(const std::string& name) {
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<uint8_t>(name[i]);
    if (is_c0_or_delete(b)) return true;
    switch (decoder.feed(b)) {
      case Utf8Decoder::Step::kCharacter:
        if (is_c1(decoder.character())) return true;
        break;
      case Utf8Decoder::Step::kMalformed:
        if (is_c1(b)) return true;
        break;
      case Utf8Decoder::Step::kBroken:
        // The byte that cut a sequence short is fed again, since it may start a character or be a
        // control itself: in E2 41 the 41 breaks the sequence, then counts as a letter.
        --i;  // the byte begins anew
        break;
      case Utf8Decoder::Step::kMore:
        break;
    }
  }
  return false;
}

// The last component of a path, "/" and "\" both separating.
std::string last_component(const std::string& name) {
  const std::size_t separator = name.find_last_of("/\\");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

// The directory, held for as long as an offer is decided.
class HeldDirectory {
 public:
  // Owning the handle here closes it on each of accept's many returns; a failed open leaves
  // nothing to close.
  HeldDirectory(FileSystem& files, const std::string& path) : files_(files), handle_(files.open_directory(path)) {}
  ~HeldDirectory() {
    if (handle_.ok()) files_.close(handle_.value);
  }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  bool ok() const { return handle_.ok(); }
  int handle() const { return handle_.value; }

 private:
  FileSystem& files_;
  DosResult<int> handle_;
};

}  // namespace

std::string shown_name(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    const auto b = static_cast<uint8_t>(c);
    if (is_c0_or_delete(b) || is_c1(b)) c = '?';
  }
  return shown;
}

bool IncomingFiles::choose_directory(std::string directory) {
  directory_ = std::move(directory);
  // The path is stored even when the trial open fails; accept then refuses with kNoDirectory. The
  // trial handle is closed at the end of this statement.
  return HeldDirectory(files_, directory_).ok();
}

Incoming IncomingFiles::accept(const IncomingOffer& offer) {
  Incoming in;
  in.name = last_component(offer.name);
  // The verdict starts as kSkip, so only the reason is filled in. The result is moved out, so
  // callers must return it at once and not touch it again.
  const auto skip = [&in](std::string_view why) {
    in.reason = in.name.empty() ? std::string(why) : shown_name(in.name) + ": " + std::string(why);
    return std::move(in);
  };
  // Tested after the reduction, so "docs/" ends up empty and "a/.." becomes "..", and both are
  // refused.
  if (in.name.empty() || in.name == "." || in.name == "..") return skip(incoming_text::kNoName);
  if (has_control(in.name)) return skip(incoming_text::kControlInName);
  const HeldDirectory dir(files_, directory_);
  if (!dir.ok()) return skip(incoming_text::kNoDirectory);

  switch (files_.name_kind_in(dir.handle(), in.name)) {
    case NameKind::kNone:
      break;
    case NameKind::kLinkToFile:
      return skip(incoming_text::kLink);
    case NameKind::kOther:
      return skip(incoming_text::kNotAFile);
    case NameKind::kFile:
      if (offer.resume) {
        DosResult<int> opened = files_.open_in(dir.handle(), in.name, OpenMode::kWrite);
        if (!opened.ok()) return skip(incoming_text::kCannotCreate);
        OpenFile file(files_, opened.value);
        const DosResult<FileFacts> facts = files_.file_facts(opened.value);
        // With 1000 bytes offered, a file of 400 is continued at offset 400, while one of 1200
        // cannot be a part of it and falls through to the overwrite question. Without an offered
        // size any length is continued.
        if (facts.ok() && (!offer.size || facts.value.size <= *offer.size) &&
            files_.seek(opened.value, 0, SeekFrom::kEnd).ok()) {
          in.file = std::move(file);
          in.offset = facts.value.size;
          in.verdict = Incoming::Verdict::kWrite;
          return in;
        }
      }
      waits_.show_text("\n\r");
      // Shown unaltered, which relies on has_control having refused control characters above.
      waits_.show_text(in.name);
      waits_.show_text("\n\r");
      if (!ask_yes(line_input_, waits_, transfer_text::kOverwrite)) return skip(incoming_text::kKept);
      // From here the old file is gone, even if the creation below fails.
      if (files_.remove_in(dir.handle(), in.name) != DosError::kNone) return skip(incoming_text::kCannotCreate);
      break;
  }
  const DosResult<int> created = files_.create_in(dir.handle(), in.name);
  if (!created.ok()) return skip(incoming_text::kCannotCreate);
  in.file = OpenFile(files_, created.value);
  in.verdict = Incoming::Verdict::kWrite;
  return in;
}

bool IncomingFiles::finish(Incoming& incoming, const IncomingOffer& offer) {
  if (!incoming.file.is_open()) return false;
  const int handle = incoming.file.handle();
  bool good = true;
  if (offer.size) {
    const DosResult<FileFacts> facts = files_.file_facts(handle);
    // The size test comes before set_size so that a short file is never extended: for 1000 bytes
    // offered, 1024 received are cut to 1000, but 900 give false and stay 900.
    good = facts.ok() && facts.value.size >= *offer.size && files_.set_size(handle, *offer.size) == DosError::kNone;
  }
  // A file that is not whole does not take the sender's time, which would make it look so.
  if (good && offer.modified && files_.set_modified(handle, *offer.modified) != DosError::kNone) good = false;
  // The close stands first in the condition so that it also runs when an earlier step failed.
  return incoming.file.close() == DosError::kNone && good;
}

}  // namespace zarin
