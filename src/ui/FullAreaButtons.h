#pragma once
// Check boxes and option buttons that take a click anywhere in their area,
// as the designs' controls do; Qt's own react only on the box and caption,
// so a click beside a short caption would do nothing.

#include <QCheckBox>
#include <QRadioButton>

namespace vt27 {

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

}  // namespace vt27
