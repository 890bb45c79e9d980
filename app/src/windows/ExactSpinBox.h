#pragma once

#include "SpinBoxRefusal.h"

#include <QSpinBox>

// A spin box that takes exactly what it shows: what is typed stays in view as typed, and a text that is
// no whole number within its range is refused in place when the edit ends (see SpinBoxRefusal), never
// turned silently into another number (a typed "-5" is not 5).
class ExactSpinBox : public QSpinBox
{
public:
    explicit ExactSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    SpinBoxRefusal refusal;
};
