/*
 * Shows the irradiance graph in a non-blocking window that draws it once, at construction, into a
 * cached image and redraws it onto a printer page on request. OpenIrrGraphWindow builds the input.
 * It checks the sources, makes one entry per index position tagged with its selection flag, lets
 * CollectIrrPoints pick the points, removes any irradiance window the owner already has and shows
 * the new one. m_input and m_print are copies, so later changes in the main window do not reach a
 * graph that is already open.
 */
#include "graphwin/frmIrrGraph.h"

#include "app/DialogFrame.h"
#include "app/LocalizeForm.h"
#include "graphwin/ImageSurface.h"
#include "graphwin/SingleGraph.h"
#include "graphwin/frmPrint.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vt27 {

frmIrrGraph::frmIrrGraph(QWidget *owner, IrrGraphInput input, const PrintSettings &print)
    : QDialog(owner), m_input(std::move(input)), m_print(print)
{
    // The same frame as the record's graph window.
    SetupFixedDialog(this, 12915, 8955 + kFrameHeightTwips);
    setModal(false);
    // Close (Command2) destroys the window, so the pointer OpenIrrGraphWindow returned is no
    // longer usable once the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    ApplyDesignFont(this);
    SetTextId(this, 10);
    Picture1 = new QLabel(this);
    Picture1->setGeometry(TwipsRect(0, 0, kGraphWindowPictureWidth, kGraphWindowPictureHeight));
    Command1 = new QPushButton(this);
    SetTextId(Command1, 143);
    Command1->setGeometry(TwipsRect(120, 8400, 1455, 495));
    Command2 = new QPushButton(this);
    SetTextId(Command2, 144);
    Command2->setGeometry(TwipsRect(11280, 8400, 1455, 495));
    connect(Command1, &QPushButton::clicked, this, &frmIrrGraph::PrintGraph);
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    LocalizeForm(this);
    draw();
}

void frmIrrGraph::PrintGraph()
{
    // Each printed page is drawn again from m_input at the offsets PrintGraphPage passes, with
    // false where the screen drawing passes true; the cached picture is not reused.
    PrintGraphPage(this, m_print, true, [this](Surface &page, std::int16_t left, std::int16_t top) {
        DrawIrrGraph(page, m_input, false, left, top);
    });
}

void frmIrrGraph::draw()
{
    const QColor window = palette().color(QPalette::Window);
    // The image is drawn at the screen's pixel ratio so it matches the display density; the ratio
    // is 1.0 while the window has no screen.
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    ImageSurface surface(kGraphWindowPictureWidth, kGraphWindowPictureHeight, ratio,
                         Rgb(window.red(), window.green(), window.blue()));
    DrawIrrGraph(surface, m_input, true, 0, 0);
    m_picture = surface.image();
    Picture1->setPixmap(QPixmap::fromImage(m_picture));
}

QString IrrGraphDate(const DataIndex &index, const QString &firstRowPosition)
{
    bool ok = false;
    // The grid cell is 1-based: " 3 " parses to 3 and reads Entries[2]. Text that is not a number,
    // 0, or a position past the index gives an empty date.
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
    // Every entry goes in, selected or not, together with its flag; CollectIrrPoints applies the
    // selection, the low-irradiance option and the threshold.
    for (int position = 0; position < index.size(); ++position)
        entries.push_back(IrrEntryFrom(index.Entries[std::size_t(position)], selection.isSet(position)));
    input.points = CollectIrrPoints(entries, sources.includeLow, sources.irradianceThreshold);

    // At most one irradiance window.
    if (owner) {
        // Deleting the owner's existing direct-child irradiance windows keeps at most one open;
        // without an owner nothing is closed.
        for (frmIrrGraph *shown : owner->findChildren<frmIrrGraph *>(Qt::FindDirectChildrenOnly))
            delete shown;
    }
    auto *window = new frmIrrGraph(owner, std::move(input), sources.print);
    window->show();
    return window;
}

}  // namespace vt27
