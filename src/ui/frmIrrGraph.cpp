/*
 * Opens the irradiance graph window. OpenIrrGraphWindow checks the sources and turns every index
 * entry, together with its selection flag, into graph points. It then replaces the owner's earlier
 * irradiance window with a new one that holds those points. The window itself only forwards its
 * drawing to DrawIrrGraph.
 */
#include "ui/frmIrrGraph.h"

namespace vt27 {

frmIrrGraph::frmIrrGraph(QWidget *owner, IrrGraphInput input, const PrintSettings &print)
    : frmGraphFrame(owner, print, 120), m_input(std::move(input))
{
    draw();
}

void frmIrrGraph::drawGraph(Surface &surface, bool screen, std::int16_t left, std::int16_t top)
{
    DrawIrrGraph(surface, m_input, screen, left, top);
}

QString IrrGraphDate(const DataIndex &index, const QString &firstRowPosition)
{
    bool ok = false;
    // The position is 1-based: text " 3 " trims to 3 and reads Entries[2]. Non-numeric text, 0, or
    // a number past the end gives an empty date.
    const int position = firstRowPosition.trimmed().toInt(&ok);
    if (!ok || position < 1 || position > index.size())
        return {};
    return index.Entries[std::size_t(position - 1)].Date;
}

frmIrrGraph *OpenIrrGraphWindow(QWidget *owner, const IrrGraphSources &sources)
{
    if (sources.gridRows < 1 || !sources.index || !sources.selection)
        return nullptr;
    const DataIndex &index = *sources.index;
    const SelectionFlags &selection = *sources.selection;
    if (selection.selectedPositions(index.size()).empty())
        return nullptr;

    IrrGraphInput input;
    input.dateText = IrrGraphDate(index, sources.firstRowPosition);
    input.kind = sources.kind;
    input.colours = sources.colours;
    std::vector<IrrIndexEntry> entries;
    entries.reserve(index.Entries.size());
    for (int position = 0; position < index.size(); ++position)
        entries.push_back(IrrEntryFrom(index.Entries[std::size_t(position)], selection.isSet(position)));
    input.points = CollectIrrPoints(entries, sources.includeLow, sources.irradianceThreshold);

    // At most one irradiance window.
    if (owner) {
        // Only direct children are searched, so a window owned by another widget stays; with no
        // owner, several can be open at once.
        for (frmIrrGraph *shown : owner->findChildren<frmIrrGraph *>(Qt::FindDirectChildrenOnly))
            delete shown;
    }
    auto *window = new frmIrrGraph(owner, std::move(input), sources.print);
    window->show();
    return window;
}

}  // namespace vt27
