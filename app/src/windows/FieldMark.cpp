/*
 * Marks a line edit as refused through dynamic properties on the widget itself: one holds the
 * reason and serves as the refused flag, and two keep the style sheet and tooltip the field had
 * before, which accept() puts back.
 */
#include "FieldMark.h"

#include <QLineEdit>
#include <QVariant>

namespace {
char const* const REFUSAL = "quelmarRefusal";
char const* const OWN_TOOL_TIP = "quelmarOwnToolTip";
char const* const OWN_STYLE_SHEET = "quelmarOwnStyleSheet";
QString const REFUSED_STYLE = QStringLiteral("QLineEdit { background-color: #ffc0c0; }");
}

namespace FieldMark {
void refuse(QLineEdit* field, QString const& reason)
{
    // Only the first refusal saves the field's own look; otherwise a second refusal would save the
    // red style as the field's own.
    if (!isRefused(field)) {
        field->setProperty(OWN_TOOL_TIP, field->toolTip());
        field->setProperty(OWN_STYLE_SHEET, field->styleSheet());
        field->setStyleSheet(field->styleSheet() + REFUSED_STYLE);
    }
    field->setProperty(REFUSAL, reason);
    field->setToolTip(reason);
}

void accept(QLineEdit* field)
{
    if (!isRefused(field))
        return;
    field->setToolTip(field->property(OWN_TOOL_TIP).toString());
    field->setStyleSheet(field->property(OWN_STYLE_SHEET).toString());
    field->setProperty(REFUSAL, QVariant());
}

bool isRefused(QLineEdit const* field)
{
    return field->property(REFUSAL).isValid();
}

QString reason(QLineEdit const* field)
{
    return field->property(REFUSAL).toString();
}
}
