#include "SpinBoxRefusal.h"

#include "FieldMark.h"

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the range, then the value kept
void SpinBoxRefusal::finish(QLineEdit* field, QString const& range, QString const& kept)
{
    if (refused.isNull())
        return;
    FieldMark::refuse(field, QStringLiteral("'%1' is not a value of %2: it stays %3").arg(refused, range, kept));
    refused = QString();
}

void SpinBoxRefusal::clear(QLineEdit* field)
{
    FieldMark::accept(field);
}
