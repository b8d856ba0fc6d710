// YMODEM's block 0, which comes before each file of a batch: the file's name, a NUL, then in
// ASCII its size in decimal, its modification time and its mode in octal, separated by blanks,
// the rest NUL. A block 0 whose name is empty ends the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "transfer/incoming_files.h"

namespace zarin::ymodem {

// What a received block 0 offers; none when it ends the batch. The name is taken as sent (up
// to its NUL) for IncomingFiles to judge; a size, time or mode that is not there or cannot be
// read is left out. The mode is not offered on: a far end does not choose what may run here.
std::optional<IncomingOffer> read_block_zero(const uint8_t* data, std::size_t n);
// The block 0 for a file (128 bytes, or 1024 when they cannot hold it); an empty name: the
// batch's end.
std::vector<uint8_t> block_zero(const std::string& name, const FileFacts& facts);
std::vector<uint8_t> end_of_batch();

}  // namespace zarin::ymodem
