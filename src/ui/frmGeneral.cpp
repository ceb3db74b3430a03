/*
 * Builds the general settings dialog at fixed twip positions and loads the port list, auto mode,
 * times, folders and log flag from Settings. OK writes them back and saves the settings file.
 * Cancel, the close box and Escape all go through Cancel, which reopens the port. m_finished stops
 * reject from running Cancel again once either button has ended the dialog. done removes the
 * folder boxes' edit guards whatever the result.
 */
#include "ui/frmGeneral.h"

#include "ui/FullAreaButtons.h"
#include "ui/BoxBehaviour.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/EditGuard.h"
#include "ui/LocalizeForm.h"
#include "device/DeviceLink.h"
#include "device/PortError.h"
#include "settings/Settings.h"
#include "app/GeneralSettings.h"
#include "common/UiText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace vt27 {

namespace {

// Captions default to left-aligned and vertically centred; the right-aligned ones sit just before
// their control.
QLabel *Caption(QWidget *owner, int id, QRect where, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel *label = TaggedLabel(owner, id, where);
    label->setAlignment(align);
    return label;
}

QTimeEdit *Picker(QWidget *owner, QRect where)
{
    auto *picker = new QTimeEdit(owner);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    picker->setGeometry(where);
    return picker;
}

}  // namespace

frmGeneral::frmGeneral(QWidget *owner, Settings &settings, const QString &programFolder, DeviceLink &link,
                       const QStringList &portNames, bool comNames)
    : QDialog(owner), m_settings(settings), m_programFolder(programFolder), m_link(link)
{
    // The designed places reach below the designed outer height: the client
    // area is made to hold them.
    SetupFixedDialog(this, 6510, 4935 + kFrameHeightTwips);
    ApplyDesignFont(this);
    SetTextId(this, 1000);

    Caption(this, 1002, TwipsRect(120, 180, 1335, 255), Qt::AlignRight | Qt::AlignVCenter);
    Combo1 = new QComboBox(this);
    // Pseudo-terminals and other devices the system does not list can be typed.
    Combo1->setEditable(!comNames);
    // With system port names the box is narrow; the editable box is 3375 twips wide, so typed
    // device paths fit.
    Combo1->setGeometry(TwipsRect(1560, 120, comNames ? 975 : 3375, 345));

    Frame1 = Tagged<QGroupBox>(this, 1003, TwipsRect(120, 480, 6255, 615));
    Option1 = Tagged<OptionButton>(Frame1, 1004, TwipsRect(600, 240, 2415, 300));
    Option2 = Tagged<OptionButton>(Frame1, 1005, TwipsRect(3240, 240, 2415, 300));

    Frame2 = Tagged<QGroupBox>(this, 1010, TwipsRect(120, 1320, 6255, 1335));
    Caption(Frame2, 1011, TwipsRect(120, 390, 1815, 255), Qt::AlignRight | Qt::AlignVCenter);
    DTPicker1 = Picker(Frame2, TwipsRect(2040, 360, 1035, 330));
    Caption(Frame2, 1012, TwipsRect(3240, 390, 1815, 255), Qt::AlignRight | Qt::AlignVCenter);
    DTPicker2 = Picker(Frame2, TwipsRect(5100, 360, 1035, 330));
    Caption(Frame2, 1013, TwipsRect(120, 870, 1815, 255), Qt::AlignRight | Qt::AlignVCenter);
    DTPicker3 = Picker(Frame2, TwipsRect(2040, 840, 1035, 330));

    for (int i = 0; i < 2; ++i) {
        const double top = i == 0 ? 2880 : 3600;
        Caption(this, i == 0 ? 1021 : 1023, TwipsRect(240, top - 60, 5175, 255));
        // The folder boxes are read-only and painted in the window colour, so a folder changes
        // only through Browse.
        TextBROWSE[std::size_t(i)] = new QLineEdit(this);
        TextBROWSE[std::size_t(i)]->setReadOnly(true);
        TextBROWSE[std::size_t(i)]->setGeometry(TwipsRect(240, top + 240, 5175, 315));
        QPalette grey = TextBROWSE[std::size_t(i)]->palette();
        grey.setColor(QPalette::Base, palette().color(QPalette::Window));
        TextBROWSE[std::size_t(i)]->setPalette(grey);
        btnBROWSE[std::size_t(i)] = Tagged<QPushButton>(this, 1022, TwipsRect(5520, top + 120, 855, 375));
        // i is captured by value, so each button fills its own box: 0 the data folder, 1 the
        // converted folder.
        connect(btnBROWSE[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Browse(i); });
    }

    chkLog = Tagged<CheckBox>(this, 33, TwipsRect(240, 4440, 2655, 300));
    Command3 = Tagged<QPushButton>(this, 31, TwipsRect(3120, 4320, 1455, 495));
    Command4 = Tagged<QPushButton>(this, 32, TwipsRect(4920, 4320, 1455, 495));
    connect(Command3, &QPushButton::clicked, this, &frmGeneral::Ok);
    connect(Command4, &QPushButton::clicked, this, &frmGeneral::Cancel);
    SetEnterButton(this, Command3);

    // Load.
    LocalizeForm(this);
    // m_portShown keeps the text first shown; Ok passes it together with the chosen text to
    // ApplyPortChoice.
    const PortList ports = DialogPortList(PortListEntries(portNames, comNames), m_settings, comNames);
    Combo1->addItems(ports.entries);
    Combo1->setCurrentIndex(ports.selected);
    m_portShown = Combo1->currentText();
    (m_settings.AutoMode != 0 ? Option2 : Option1)->setChecked(true);
    DTPicker1->setTime(PickerTime(m_settings.StartTime));
    DTPicker2->setTime(PickerTime(m_settings.EndTime));
    // The interval is clamped on load, again whenever its editing finishes, and once more in Ok.
    DTPicker3->setTime(ClampInterval(PickerTime(m_settings.IntervalTime)));
    connect(DTPicker3, &QTimeEdit::editingFinished, this, [this] { DTPicker3->setTime(ClampInterval(DTPicker3->time())); });
    const QString folders[2] = {m_settings.DataFolder, m_settings.ConvertedFolder};
    for (int i = 0; i < 2; ++i) {
        InstallEditGuard(TextBROWSE[std::size_t(i)]);
        TextBROWSE[std::size_t(i)]->setText(folders[i]);
        TextBROWSE[std::size_t(i)]->setToolTip(folders[i]);
    }
    chkLog->setChecked(m_settings.CommandLog != 0);
    // The log box is hidden but still loaded, so Ok sees it unchanged and keeps CommandLog as it
    // was.
    chkLog->hide();
}

frmGeneral::~frmGeneral() = default;

void frmGeneral::Browse(int index)
{
    const QString title = IsJapanese() ? QStringLiteral("データ保存フォルダを選択してください")
                                       : QStringLiteral("Please select the data preservation folder.");
    if (auto folder = ChooseFolder(this, title, TextBROWSE[std::size_t(index)]->text())) {
        TextBROWSE[std::size_t(index)]->setText(*folder);
        TextBROWSE[std::size_t(index)]->setToolTip(*folder);
    }
}

void frmGeneral::Ok()
{
    // An editable box yields its typed text even without a list index; a non-editable box with
    // nothing selected passes an empty string.
    ApplyPortChoice(m_settings, Combo1->currentIndex() >= 0 || Combo1->isEditable() ? Combo1->currentText() : QString(),
                    m_portShown);
    // The new port takes effect at once when it can be opened; while open the
    // old one stays until the next handshake reopens it.
    try {
        // Opening is tried only when the port is closed. A PortError is swallowed so the remaining
        // settings are still applied and saved.
        if (!m_link.PortOpen())
            m_link.OpenPort();
    } catch (const PortError &) {
    }
    // A checked Option1 gives AutoMode 0, and anything else gives 1.
    m_settings.AutoMode = Option1->isChecked() ? 0 : 1;
    m_settings.StartTime = SettingTime(DTPicker1->time());
    m_settings.EndTime = SettingTime(DTPicker2->time());
    m_settings.IntervalTime = SettingTime(ClampInterval(DTPicker3->time()));
    m_settings.DataFolder = TextBROWSE[0]->text();
    m_settings.ConvertedFolder = TextBROWSE[1]->text();
    // The box shows only whether a log is written: a level it was not changed
    // from is kept (2 would fall to 1).
    if (chkLog->isChecked() != (m_settings.CommandLog != 0))
        m_settings.CommandLog = chkLog->isChecked() ? 1 : 0;
    SaveSettings(m_settings, m_programFolder);
    m_finished = true;
    accept();
}

void frmGeneral::Cancel()
{
    m_link.OpenPort();
    // Marking the dialog as ended makes a later reject go to the base class instead of running
    // Cancel again.
    m_finished = true;
    QDialog::reject();
}

void frmGeneral::reject()
{
    // The close box and Escape are Cancel.
    if (!m_finished)
        Cancel();
    else
        QDialog::reject();
}

void frmGeneral::done(int result)
{
    // done runs for accept and reject alike, so the guards installed in the constructor are
    // removed on every way of closing.
    for (QLineEdit *box : TextBROWSE)
        RemoveEditGuard(box);
    QDialog::done(result);
}

}  // namespace vt27
