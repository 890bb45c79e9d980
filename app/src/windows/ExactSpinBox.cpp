/*
 * The integer counterpart of ExactDoubleSpinBox: the same use of keepTyping and remember, with a
 * message that gives only the current range.
 */
#include "ExactSpinBox.h"

ExactSpinBox::ExactSpinBox(QWidget* parent) : QSpinBox(parent)
{
    refusal.attach(this, lineEdit(), [this] { return QStringLiteral("%1 ... %2").arg(minimum()).arg(maximum()); });
}

QValidator::State ExactSpinBox::validate(QString& text, int& pos) const
{
    return SpinBoxRefusal::keepTyping(QSpinBox::validate(text, pos));
}

void ExactSpinBox::fixup(QString& text) const
{
    refusal.remember(text);
}
