/*
 * Builds the analysis window: two pages over one copy of the loaded records, the STC page and the
 * expected-curve page, with a Close button below them. OpenAnalysisWindow loads the files, reports
 * the unreadable ones and shows the window without blocking its owner.
 */
#include "ui/frmAnalysis.h"

#include "common/ProgramFolder.h"
#include "ui/DialogFrame.h"
#include "common/UiText.h"
#include "ui/Dialogs.h"
#include "ui/ExpectedCurveTab.h"
#include "ui/LocalizeForm.h"
#include "ui/frmAnalysisStcTab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt27 {

frmAnalysis::frmAnalysis(QWidget *owner, std::vector<MeasurementRecord> records, const PvParameters &parameters)
    : QDialog(owner), m_records(std::move(records)), m_parameters(parameters)
{
    // The window is modeless and deletes itself on close, so a caller must not use the returned
    // pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    SetTextId(this, 6401);
    Tabs = new QTabWidget(this);
    // The tab captions come from UiText here, so LocalizeForm must not overwrite them with texts
    // 100 to 500.
    KeepOwnTabTexts(Tabs);
    // The STC page holds a reference to m_records, so this vector must not be replaced while the
    // window exists.
    StcTab = new frmAnalysisStcTab(Tabs, m_records, m_parameters);
    Tabs->addTab(StcTab, UiText(6402));
    ExpectedTab = new ExpectedCurveTab(ProgramFolder(), Tabs);
    ExpectedTab->setRecords(m_records);
    Tabs->addTab(ExpectedTab, UiText(6770));
    CloseButton = new QPushButton(this);
    SetTextId(CloseButton, 6433);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Tabs, 1);
    layout->addLayout(buttons);
    LocalizeForm(this);
    // Enter in a box computes or saves nothing by itself.
    SetEnterButton(this, nullptr);
    resize(1280, 800);
}

frmAnalysis *OpenAnalysisWindow(QWidget *owner, const QStringList &paths, const PvParameters &parameters)
{
    if (paths.isEmpty())
        return nullptr;
    AnalysisRecords loaded = LoadAnalysisRecords(paths);
    if (!loaded.unreadable.isEmpty())
        ShowMessage(owner, {MessageKind::Error, owner ? owner->window()->windowTitle() : QString(),
                            UiText(6444) + QStringLiteral("\n") + loaded.unreadable.mid(0, 20).join(u'\n')});
    if (loaded.records.empty())
        return nullptr;
    auto *window = new frmAnalysis(owner, std::move(loaded.records), parameters);
    window->show();
    return window;
}

}  // namespace vt27
