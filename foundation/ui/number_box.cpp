/** @file number_box.cpp What a number box takes. */
#include "foundation/ui/number_box.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QValidator>

#include "foundation/ui/typed_keys.h"

namespace NumberBoxImpl {

// The decimal separator of the system's locale; "." where it has none of one character.
QChar SystemSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

// Every change of the box's text passes here, the typed key's as well as a paste's, so one rule decides
// what the box may hold. The box's undo puts back only texts this rule took.
class TNumberBoxValidator : public QValidator {
public:
    TNumberBoxValidator(TNumberChars chars, QObject *parent) : QValidator(parent), Chars(chars) {}

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (input.at(i).isSpace()) {
                if (i < pos)
                    --keptPos;
            } else {
                kept += input.at(i);
            }
        }
        if (!IsNumberBoxText(kept, Chars))
            return Invalid;
        input = kept;
        pos = keptPos;
        return Acceptable;
    }

private:
    TNumberChars Chars;
};

} // namespace NumberBoxImpl

bool IsBoxEditingKey(const QKeyEvent &event)
{
    if (TypedKeyChar(event).isNull() || event.key() == Qt::Key_Backspace)
        return true;
    for (const QKeySequence::StandardKey command :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo})
        if (event.matches(command))
            return true;
    return false;
}

bool IsNumberBoxText(const QString &text, TNumberChars chars)
{
    const QChar separator = NumberBoxImpl::SystemSeparator();
    qsizetype i = chars == TNumberChars::SignedDecimal && text.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool separated = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (chars != TNumberChars::Digits && !separated && (c == QLatin1Char('.') || c == separator)) {
            separated = true;
            continue;
        }
        return false;
    }
    return true;
}

void FilterNumberBox(QLineEdit *edit, TNumberChars chars)
{
    edit->setValidator(new NumberBoxImpl::TNumberBoxValidator(chars, edit));
}
