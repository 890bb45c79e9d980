#include "ExactDoubleSpinBox.h"

#include <QLineEdit>

ExactDoubleSpinBox::ExactDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    // The value changes when the edit ends, to the number the box shows, never to a prefix of it.
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        refusal.finish(lineEdit(),
                       QStringLiteral("%1 ... %2 with at most %3 decimals")
                           .arg(textFromValue(minimum()), textFromValue(maximum()))
                           .arg(decimals()),
                       text());
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { refusal.clear(lineEdit()); });
}

QValidator::State ExactDoubleSpinBox::validate(QString& text, int& pos) const
{
    QValidator::State const state = QDoubleSpinBox::validate(text, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void ExactDoubleSpinBox::fixup(QString& text) const
{
    refusal.remember(text);
}
