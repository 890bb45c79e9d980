#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Watches a line edit that takes a finite number within [min, max]: every change of its text is
// checked at once, and a text that is no such number is refused in place (FieldMark) with the
// field's name and the reason, until the user mends it. Owned by the field.
class NumberFieldCheck : public QObject
{
    Q_OBJECT

public:
    NumberFieldCheck(QLineEdit* field, QString const& name, double min, double max);

    // The check of field, or null when it has none.
    static NumberFieldCheck* of(QLineEdit const* field);
    // Checks the current text again and marks the field; true when it is accepted.
    bool check();
    // "name: 'text' is not a finite number"; empty while the text is accepted.
    QString refusal() const;
    QString const& getName() const { return name; }

private:
    QLineEdit* field;
    QString name;
    double min;
    double max;
};
