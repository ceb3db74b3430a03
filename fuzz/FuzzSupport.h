#pragma once
// Shared pieces of the fuzz programs: a Qt core application made once, and
// the split of an input into pieces that arrive on a scripted port.

#include "support/ScriptedPort.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace vt27::fuzz {

// Makes the Qt core application (once), English texts, a fixed locale, a
// fixed time zone and temporary files in memory where it can.
void InitQt();

// The input as port pieces. Its first two bytes steer the cut: with byte 0
// zero everything after them arrives at once; otherwise pieces of 1..byte 0
// characters, each after a pause of up to byte 1 x 50 ms (past the receivers'
// idle limits). A seed of a real reply is "\0\0" followed by the reply.
test::Answer SplitIntoPieces(const std::uint8_t *data, std::size_t size);

}  // namespace vt27::fuzz
