#pragma once
// The Measure tab of the main window: measurement buttons, status indicator,
// options, range settings, the Settings buttons, View Graph of the last
// measurement, firmware versions and the logo. Places are in twips inside the
// tab control.

#include <QFont>
#include <QRect>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt27 {

class frmMainMeasureTab : public QWidget {
    Q_OBJECT
public:
    // headerTwips: the height of the tab captions above the page, taken off
    // every place given inside the tab control.
    explicit frmMainMeasureTab(QWidget *parent, double headerTwips);

    // Shows a picture in the logo box (ShowLogo); false when it cannot be read.
    bool ShowLogo(const QString &path);
    void ClearLogo();

    QLabel *lblStatus;
    QPushButton *Command2;   // Load data
    QPushButton *Command3;   // Start
    QPushButton *Command4;   // Stop
    QCheckBox *Check1;       // Always on top
    QCheckBox *Check2;       // Save Data
    QCheckBox *chkSensor;
    QCheckBox *chkCSV;
    QWidget *frameRange;
    QCheckBox *Check3;       // Manual Range Settings
    QComboBox *Combo1;       // voltage range
    QComboBox *Combo2;       // current range
    QGroupBox *frameSettings;
    QPushButton *Command5;   // General
    QPushButton *Command6;   // Parameters
    QPushButton *Command7;   // Irradiance Sensor
    QPushButton *Command8;   // Temperature
    QPushButton *Command9;   // Load Parameter File
    QPushButton *Command10;  // Save Parameter File
    QWidget *frameGraph;
    QCheckBox *chkGRAPH0;    // Manual Graph Scale
    std::array<QLineEdit *, 2> TextB{};   // TextB(0) V, TextB(1) I
    QPushButton *btnGRAPH0;  // View Graph
    QLabel *lblVerMain;
    QLabel *lblVerSensor;
    QLabel *ImageLogo;

private:
    QRect place(double x, double y, double w, double h) const;
    double m_header;
    QRect m_logoBox;
};

// The status box's font: `base` at pointSize, made smaller in half points
// while the centred text would come closer than a few pixels to the box's
// border ("Measuring" at 22 points touches it).
QFont FittingFont(const QFont &base, double pointSize, const QString &text, QSize room);

}  // namespace vt27
