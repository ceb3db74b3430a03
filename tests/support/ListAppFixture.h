/*
 * Extends the main window fixture with four data files written into its data folder: three of 20
 * May and one of 21 May. The files are written after the base fixture has loaded the window; the
 * window is then shown and the Save tab's date picker set to 20 May. A tab number picks the list
 * controls: 1 is the graph tab, 2 the Save tab, and any other value the irradiance tab. The
 * remaining helpers read and tick grid rows, and deliver synthetic mouse, key and focus events
 * straight to widgets. Lines reads a written file back as CR LF lines.
 */
#pragma once
// The main window with four records of two days in its data folder, and the
// small input helpers the list and Save tab tests drive it with.

#include "common/Conventions.h"
#include "data/Convert.h"
#include "graph/SingleGraph.h"
#include "surface/RecordingSurface.h"
#include "ui/frmGraph.h"
#include "ui/frmProgress.h"
#include "ui/frmYesNo.h"
#include "report/ReportPlugin.h"
#include "settings/Settings.h"
#include "ui/frmMainListTabs.h"
#include "ui/frmMainMeasureTab.h"
#include "support/AppFixture.h"
#include "support/DataFileFixture.h"
#include "support/OfficeFiles.h"
#include "support/WindowChecks.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <deque>
#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace vt27;
using namespace vt27::test;

namespace {

// Only the fields that differ between the test records; every other value keeps its RecordValues
// default.
struct Rec {
    int number;
    const char *date;
    const char *time;
    const char *name;
    double er;
    double voc;
};

inline QString WriteRecord(const QString &folder, const Rec &r)
{
    RecordValues v;
    v.DataNumber = r.number;
    v.Date = QString::fromLatin1(r.date);
    v.Time = QString::fromLatin1(r.time);
    v.DeviceName = QString::fromUtf8(r.name);
    // Measured[7] is Er and Measured[1] is Voc in the RecordValues order.
    v.Measured[7] = r.er;
    v.Measured[1] = r.voc;
    // For example record 1 is written as "20130520090000001.VDF".
    return WriteDataFileFixture(folder, v);
}

// Three records of 20 May, one of 21 May, in index (name) order.
inline const std::vector<Rec> kRecords{
    {1, "2013/05/20", "09:00:00", "BATT No1", 800, 40.5},
    {2, "2013/05/20", "10:00:00", "Battery 2", 0.0, 21.7},
    {3, "2013/05/20", "11:00:00", "Module X", 650, 38.25},
    {4, "2013/05/21", "09:30:00", "BATT No1", 900, 41},
};

struct ListApp : AppFixture {
    ListApp(int language = kEnglishOffset) : AppFixture(language)
    {
        for (const Rec &r : kRecords)
            WriteRecord(data.path(), r);
        window->show();
        // Only the Save tab's picker is set here.
        window->saveTab->list.picker->setDate(QDate(2013, 5, 20));
    }
    DayListGrid *grid(int tab) { return list(tab).grid; }
    DayListControls &list(int tab)
    {
        return tab == 1 ? window->graphTab->list : tab == 2 ? window->saveTab->list : window->irrTab->list;
    }
    void showTab(int tab)
    {
        // Selecting tab 0 first makes the second call a real change even when tab is already
        // current, because setting the current index to its present value emits no change signal.
        window->SSTab1->setCurrentIndex(0);
        window->SSTab1->setCurrentIndex(tab);
    }
    QStringList column(int tab, int c)
    {
        QStringList texts;
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            texts << grid(tab)->text(r, c);
        return texts;
    }
    // Column 3 texts of the checked rows, in row order.
    QStringList ticked(int tab)
    {
        QStringList names;
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            if (grid(tab)->checkState(r) == Qt::Checked)
                names << grid(tab)->text(r, 3);
        return names;
    }
    // Selects the rows whose time column holds one of the texts.
    void tick(int tab, const QStringList &times)
    {
        for (int r = 0; r < grid(tab)->rowCount(); ++r)
            if (times.contains(grid(tab)->text(r, 3)))
                grid(tab)->setCheckState(r, Qt::Checked);
    }
    QStringList selectedFiles()
    {
        QStringList names;
        // Positions of the selection within the global index become that index's file names.
        for (int p : globals.selection.selectedPositions(globals.index.size()))
            names << globals.index.Entries[std::size_t(p)].FileName;
        return names;
    }
};

inline void ClickHeader(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    // The middle of the section, in header viewport coordinates, with a press and a release sent
    // as a plain left click.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    const QPoint global = header->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

inline void Type(QWidget *box, const QString &text)
{
    for (QChar c : text) {
        // Only key presses are sent; the key code is the upper-case character, while the event
        // text keeps the character as typed.
        QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &key);
    }
}

inline void PressEnter(QWidget *box)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &key);
}

inline void LeaveBox(QWidget *box)
{
    // Focus is given and then taken away, so the box sees a complete focus visit ending in a
    // focus-out.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box, &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
}

inline QStringList Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file gives an empty list; the one empty element after the final CR LF is
    // dropped.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace
