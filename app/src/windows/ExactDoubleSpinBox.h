#pragma once

#include "SpinBoxRefusal.h"

#include <QDoubleSpinBox>

// A double spin box that takes exactly what it shows: what is typed stays in view as typed, and a text
// that is no number within its range with at most its decimals is refused in place when the edit ends
// (see SpinBoxRefusal), never rounded or cut silently into another number.
class ExactDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit ExactDoubleSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    SpinBoxRefusal refusal;
};
