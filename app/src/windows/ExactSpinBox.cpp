#include "ExactSpinBox.h"

#include <QLineEdit>

ExactSpinBox::ExactSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // The value changes when the edit ends, to the number the box shows, never to a prefix of it.
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this] { refusal.finish(lineEdit(), QStringLiteral("%1 ... %2").arg(minimum()).arg(maximum()), text()); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { refusal.clear(lineEdit()); });
}

QValidator::State ExactSpinBox::validate(QString& text, int& pos) const
{
    QValidator::State const state = QSpinBox::validate(text, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void ExactSpinBox::fixup(QString& text) const
{
    refusal.remember(text);
}
