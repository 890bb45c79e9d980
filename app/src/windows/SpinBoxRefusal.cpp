/*
 * Ties a spin box's end of edit to a mark on its field. fixup() stores the refused text through
 * remember(), then finish() turns that text into the mark and forgets it, and the field's next
 * edit removes the mark.
 */
#include "SpinBoxRefusal.h"

#include "FieldMark.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

void SpinBoxRefusal::attach(QAbstractSpinBox* box, QLineEdit* field, std::function<QString()> range)
{
    box->setKeyboardTracking(false);
    QObject::connect(box, &QAbstractSpinBox::editingFinished, box,
                     [this, box, field, range] { finish(field, range(), box->text()); });
    QObject::connect(field, &QLineEdit::textEdited, box, [this, field] { clear(field); });
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the range, then the value kept
void SpinBoxRefusal::finish(QLineEdit* field, QString const& range, QString const& kept)
{
    if (refused.isNull())
        return;
    FieldMark::refuse(field, QStringLiteral("'%1' is not a value of %2: it stays %3").arg(refused, range, kept));
    // Forgotten, so that a later edit that ends without a refusal leaves no mark.
    refused = QString();
}

void SpinBoxRefusal::clear(QLineEdit* field)
{
    FieldMark::accept(field);
}
