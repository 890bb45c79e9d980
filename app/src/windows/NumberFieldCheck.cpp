/*
 * Each check is a child of its line edit, found again through of(), and re-checks the text on
 * every textChanged, marking the field through FieldMark.
 */
#include "NumberFieldCheck.h"

#include "FieldMark.h"
#include "FieldText.h"

#include <QLineEdit>

NumberFieldCheck::NumberFieldCheck(QLineEdit* field, QString const& name, double min, double max)
    : QObject(field), field(field), name(name), min(min), max(max)
{
    connect(field, &QLineEdit::textChanged, this, &NumberFieldCheck::check);
    // Marks the field at once for the text it already holds.
    check();
}

NumberFieldCheck* NumberFieldCheck::of(QLineEdit const* field)
{
    // Only direct children are searched, so a check on another widget inside the field is never
    // returned.
    return field->findChild<NumberFieldCheck*>(QString(), Qt::FindDirectChildrenOnly);
}

bool NumberFieldCheck::check()
{
    double value = 0.0;
    QString reason;
    if (FieldText::readFinite(field->text(), min, max, value, reason)) {
        FieldMark::accept(field);
        return true;
    }
    FieldMark::refuse(field, name + ": '" + field->text() + "' " + reason);
    return false;
}

QString NumberFieldCheck::refusal() const
{
    return FieldMark::reason(field);
}
