#pragma once
// General settings: serial port, measuring mode, automatic schedule, data and
// converted-data folders. OK stores them and writes the settings file; Cancel
// reopens the port with the stored settings.

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace vt27 {

class DeviceLink;
struct Settings;

class frmGeneral : public QDialog {
    Q_OBJECT
public:
    // portNames: the system's ports as the list wants them (see
    // SystemPortNames); comNames: whether they are "COM" names.
    frmGeneral(QWidget *owner, Settings &settings, const QString &programFolder, DeviceLink &link,
               const QStringList &portNames, bool comNames);
    ~frmGeneral() override;

    QComboBox *Combo1;
    QGroupBox *Frame1;
    QRadioButton *Option1;   // Manual
    QRadioButton *Option2;   // Auto
    QGroupBox *Frame2;
    QTimeEdit *DTPicker1;    // start
    QTimeEdit *DTPicker2;    // end
    QTimeEdit *DTPicker3;    // interval
    std::array<QLineEdit *, 2> TextBROWSE{};
    std::array<QPushButton *, 2> btnBROWSE{};
    QCheckBox *chkLog;
    QPushButton *Command3;   // OK
    QPushButton *Command4;   // Cancel

    void Ok();
    void Cancel();
    void Browse(int index);

protected:
    void done(int result) override;
    void reject() override;

private:
    Settings &m_settings;
    QString m_programFolder;
    DeviceLink &m_link;
    QString m_portShown;   // the port the list showed at load
    bool m_finished = false;
};

}  // namespace vt27
