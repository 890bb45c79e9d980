#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QAbstractSpinBox;
class QLineEdit;

// What the window's spin boxes share: a keystroke is never swallowed (the box shows what was typed),
// and a text that is no value of the box is refused when the edit ends: the box keeps its value and
// shows it, its field turns red, and its tooltip says what was refused and why, until the next edit.
class SpinBoxRefusal
{
public:
    // Wires box, whose field is field, to this refusal: its value changes when the edit ends, never to a
    // prefix of what is typed; a refused text is marked then, range() saying what the box takes; the mark
    // goes at the next edit.
    void attach(QAbstractSpinBox* box, QLineEdit* field, std::function<QString()> range);
    // The box's validate() passes its verdict through this: a keystroke is never swallowed.
    static QValidator::State keepTyping(QValidator::State state)
    {
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    // Called from the box's fixup() with a text the box cannot take: remembered for finish().
    void remember(QString const& text) const { refused = text; }
    // Called when the edit ends: marks the field with the reason when a text was refused.
    void finish(QLineEdit* field, QString const& range, QString const& kept);
    // Called when the user edits again: the mark goes.
    void clear(QLineEdit* field);

private:
    mutable QString refused;
};
