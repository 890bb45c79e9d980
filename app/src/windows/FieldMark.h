#pragma once

#include <QString>

class QLineEdit;

// A line edit's refusal of its text, shown in place: a red background and the reason as its tooltip.
// Accepting the text again brings back the field's own look and tooltip.
namespace FieldMark {
void refuse(QLineEdit* field, QString const& reason);
void accept(QLineEdit* field);
bool isRefused(QLineEdit const* field);
// The reason given to refuse(); empty for an accepted field.
QString reason(QLineEdit const* field);
}
