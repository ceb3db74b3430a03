/*
 * Builds the irradiance dialog and serves as the view for the sensor code. At the top is a reading
 * label with a Measure button, whose reading MeasureIrradiance shows through SetIrradianceText.
 * Below is a group with two sensor options, each with its own calibration box, then the threshold
 * box (index 2) and the averaging box (index 3). After localization, the option is chosen from
 * SensorSelect, the matching box is enabled, and then FillRadiationDialog fills the boxes. OK
 * applies the pending focus-loss rules, hands the values to AcceptRadiationDialog and closes with
 * accept.
 */
#include "ui/frmRadiation.h"

#include "ui/FullAreaButtons.h"
#include "ui/BoxBehaviour.h"
#include "ui/DialogFrame.h"
#include "ui/LocalizeForm.h"
#include "device/OperationContext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vt27 {

namespace {

// Creates a right-aligned entry box placed at where, limited to length typed characters.
QLineEdit *NumberBox(QWidget *owner, QRect where, int length)
{
    auto *box = new QLineEdit(owner);
    box->setGeometry(where);
    SetTypingLimit(box, length);
    box->setAlignment(Qt::AlignRight);
    return box;
}
}  // namespace

frmRadiation::frmRadiation(QWidget *owner, OperationContext &ctx) : QDialog(owner), m_ctx(ctx)
{
    SetupFixedDialog(this, 4755, 4530);
    ApplyDesignFont(this);
    SetTextId(this, 4000);

    TaggedLabel(this, 4001, DesignText(4001), TwipsRect(120, 180, 2175, 255));
    Label2 = new QLabel(this);
    Label2->setGeometry(TwipsRect(2400, 150, 1095, 315));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setFrameShape(QFrame::Panel);
    Label2->setFrameShadow(QFrame::Sunken);
    // The reading is drawn black on white whatever the theme's palette is.
    Label2->setAutoFillBackground(true);
    QPalette white = Label2->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Label2->setPalette(white);
    TaggedLabel(this, -1, QStringLiteral("W/m2"), TwipsRect(3600, 180, 975, 255));
    Command1 = Tagged<QPushButton>(this, 3003, TwipsRect(2400, 540, 1215, 405));

    auto *frame = new QGroupBox(this);
    SetTextId(frame, 4005, QStringLiteral("Sensor"));
    frame->setGeometry(TwipsRect(120, 1020, 4425, 1695));
    const std::array<int, 2> optionIds{4002, 4005};
    const std::array<const char *, 2> units{"mV/kW/m2", "mA/kW/m2"};
    for (int i = 0; i < 2; ++i) {
        // The options sit at y = 270 and 990. Each option's caption and box lie 360 and 330 twips
        // below it.
        const double y = 270 + i * 720;
        optSENSOR[std::size_t(i)] = new OptionButton(frame);
        SetTextId(optSENSOR[std::size_t(i)], optionIds[std::size_t(i)]);
        optSENSOR[std::size_t(i)]->setGeometry(TwipsRect(120, y, 4095, 300));
        TaggedLabel(frame, 4003, DesignText(4003), TwipsRect(360, y + 360, 1875, 255));
        TextSENSOR[std::size_t(i)] = NumberBox(frame, TwipsRect(2280, y + 330, 975, 315), 8);
        TaggedLabel(frame, -1, QString::fromLatin1(units[std::size_t(i)]), TwipsRect(3300, y + 360, 1035, 255));
        // clicked fires only on user clicks, not on setChecked, so the constructor calls
        // sensorClicked itself after choosing the option.
        connect(optSENSOR[std::size_t(i)], &QRadioButton::clicked, this, &frmRadiation::sensorClicked);
    }

    TaggedLabel(this, 4008, DesignText(4008), TwipsRect(120, 2850, 2175, 255));
    TextSENSOR[2] = NumberBox(this, TwipsRect(2400, 2820, 1095, 315), 8);
    TaggedLabel(this, -1, QStringLiteral("W/m2"), TwipsRect(3600, 2850, 975, 255));
    TaggedLabel(this, 4009, DesignText(4009), TwipsRect(120, 3240, 2175, 255));
    // The averaging box takes 2 characters and uses its own normalizer below.
    TextSENSOR[3] = NumberBox(this, TwipsRect(2400, 3210, 495, 315), 2);
    TaggedLabel(this, 4010, DesignText(4010), TwipsRect(3000, 3240, 975, 255));

    Command3 = Tagged<QPushButton>(this, 31, TwipsRect(1200, 3630, 1455, 435));
    Command4 = Tagged<QPushButton>(this, 32, TwipsRect(2880, 3630, 1455, 435));

    for (int i = 0; i < 4; ++i) {
        SelectAllOnFocus(TextSENSOR[std::size_t(i)]);
        if (i == 3)
            NormalizeOnFocusLoss(TextSENSOR[3], NormalizeAveragingText);
        else
            NormalizeOnFocusLoss(TextSENSOR[std::size_t(i)], NormalizeNumberText);
    }
    // Measuring leaves the dialog open; only the reading label changes.
    connect(Command1, &QPushButton::clicked, this, [this] { MeasureIrradiance(m_ctx, *this); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        ApplyFocusLossRules(this);
        AcceptRadiationDialog(m_ctx, *this);
        accept();
    });
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    SetEnterButton(this, Command3);

    LocalizeForm(this);
    // Any non-zero SensorSelect chooses the second option; zero chooses the first.
    optSENSOR[m_ctx.parameters.SensorSelect != 0 ? 1 : 0]->setChecked(true);
    sensorClicked();
    FillRadiationDialog(m_ctx.parameters, *this);
}

void frmRadiation::sensorClicked()
{
    // Only the constant box of the chosen option can be edited.
    TextSENSOR[0]->setEnabled(optSENSOR[0]->isChecked());
    TextSENSOR[1]->setEnabled(optSENSOR[1]->isChecked());
}

int frmRadiation::SelectedSensor() const
{
    // Returns 1 only when the second option is checked; otherwise 0, even when neither is checked.
    return optSENSOR[1]->isChecked() ? 1 : 0;
}

QString frmRadiation::SensorText(int index) const
{
    // Indices 0 to 3 follow TextSENSOR: both constants, the threshold, then the averaging count.
    return index >= 0 && index < 4 ? TextSENSOR[std::size_t(index)]->text() : QString();
}

void frmRadiation::SetSensorText(int index, const QString &text)
{
    if (index >= 0 && index < 4)
        SetBoxText(TextSENSOR[std::size_t(index)], text);
}

void frmRadiation::SetIrradianceText(const QString &text)
{
    Label2->setText(text);
}

}  // namespace vt27
