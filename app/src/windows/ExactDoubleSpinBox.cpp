/*
 * Wires a QDoubleSpinBox to SpinBoxRefusal: validate passes the base verdict through keepTyping,
 * and fixup hands the text to refusal.
 */
#include "ExactDoubleSpinBox.h"

ExactDoubleSpinBox::ExactDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    // The lambda reads the range and decimals whenever it is called, so the message follows later
    // changes to them.
    refusal.attach(this, lineEdit(), [this] {
        return QStringLiteral("%1 ... %2 with at most %3 decimals")
            .arg(textFromValue(minimum()), textFromValue(maximum()))
            .arg(decimals());
    });
}

QValidator::State ExactDoubleSpinBox::validate(QString& text, int& pos) const
{
    return SpinBoxRefusal::keepTyping(QDoubleSpinBox::validate(text, pos));
}

void ExactDoubleSpinBox::fixup(QString& text) const
{
    refusal.remember(text);
}
