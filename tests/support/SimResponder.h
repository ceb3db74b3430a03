#pragma once
// Lets a simulated instrument answer a scripted port: every command the port
// receives without a scripted answer goes to the instrument, and its reply
// arrives with the instrument's delays on the fake clock.

#include "sim/SimInstrument.h"
#include "support/ScriptedPort.h"

namespace vt27::test {

inline void AttachSimulator(ScriptedPort &port, SimInstrument &instrument)
{
    port.setResponder([&instrument](const QString &command) -> std::optional<Answer> {
        const SimReply reply = instrument.handle(command);
        if (reply.chunks.isEmpty())
            return std::nullopt;
        Answer answer;
        for (const SimChunk &c : reply.chunks)
            answer.append(Piece{c.delayMs, c.bytes});
        return answer;
    });
}

}  // namespace vt27::test
