// A first form that takes the last path component and creates the file in the directory;
// the name checks, the overwrite question and the safe opening follow.
#include "transfer/incoming_files.h"

#include "platform/files.h"

namespace zarin {

Incoming IncomingFiles::accept(const IncomingOffer& offer) {
  Incoming in;
  const std::size_t slash = offer.name.rfind('/');
  in.name = slash == std::string::npos ? offer.name : offer.name.substr(slash + 1);
  if (in.name.empty() || in.name == "." || in.name == "..") {
    in.reason = "bad file name";
    return in;
  }
  const std::string path = directory_.empty() ? in.name : directory_ + "/" + in.name;
  const DosResult<int> created = files_.create(path);
  if (!created.ok()) {
    in.reason = "cannot create the file";
    return in;
  }
  in.file = OpenFile(files_, created.value);
  in.verdict = Incoming::Verdict::kWrite;
  return in;
}

bool IncomingFiles::finish(Incoming& incoming, const IncomingOffer& offer) {
  if (offer.size && incoming.file.is_open()) {
    if (files_.truncate(incoming.file.handle(), static_cast<uint32_t>(*offer.size)) != DosError::kNone) return false;
  }
  return incoming.file.close() == DosError::kNone;
}

}  // namespace zarin
