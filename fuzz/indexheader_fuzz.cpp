// The index's reader of a data file's head lines on arbitrary contents.

#include "FuzzSupport.h"
#include "data/DataFile.h"
#include "data/DataIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vt27::fuzz::InitQt();
    vt27::DataLineReader reader;
    reader.setBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    vt27::DataIndexEntry entry;
    vt27::ReadIndexEntry(reader, entry);
    // Rows of the day list are built from the entry as it was read.
    vt27::DayListRowFor(entry, 0);
    return 0;
}
