#include "FuzzSupport.h"

#include "common/Conventions.h"
#include "common/UiText.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdlib>
#include <unistd.h>

namespace vt27::fuzz {

void InitQt()
{
    static int argc = 1;
    static char name[] = "vt27-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    // A fixed zone: without TZ the C library looks at /etc/localtime on every
    // local-time conversion, which was most of a reply run.
    setenv("TZ", "UTC0", 1);
    // Files written by a run go to memory: a synced file on a disk costs more
    // than the parse it follows.
    if (access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    app = new QCoreApplication(argc, argv);
    SetLanguageOffset(kEnglishOffset);
    SetDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

test::Answer SplitIntoPieces(const std::uint8_t *data, std::size_t size)
{
    test::Answer pieces;
    if (size < 2)
        return pieces;
    const unsigned maxLength = data[0];
    const unsigned maxPauseSteps = data[1];
    const char *text = reinterpret_cast<const char *>(data + 2);
    const std::size_t length = size - 2;
    if (maxLength == 0) {
        pieces.append(test::Piece{0, QByteArray(text, qsizetype(length))});
        return pieces;
    }
    // A small generator seeded by the steering bytes: the same input always
    // gives the same cut, so a finding reproduces.
    std::uint32_t state = 0x9E3779B9u ^ (maxLength << 8) ^ maxPauseSteps;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (std::size_t at = 0; at < length;) {
        const std::size_t take = std::min<std::size_t>(length - at, 1 + next() % maxLength);
        const qint64 pause = qint64(next() % (maxPauseSteps + 1)) * 50;
        pieces.append(test::Piece{pause, QByteArray(text + at, qsizetype(take))});
        at += take;
    }
    return pieces;
}

}  // namespace vt27::fuzz
