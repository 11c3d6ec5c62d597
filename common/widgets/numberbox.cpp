/*
 * Implements a number entry field that keeps its value apart from the text on screen, together
 * with static helpers that format and read such text. Typing only marks the text as edited;
 * commitText parses it, checks the range and stores the result, and losing the focus runs that
 * commit. The setters for the value and the formats end in showValue, which rewrites the text and
 * drops the edited mark. Fixed separators work by swapping the shared NumberLocale setting for the
 * length of a scope, so formatting and parsing run while a FixedSeparators object lives.
 */
#include "common/widgets/numberbox.h"

#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/numberreader.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QStringList>

#include <cmath>
#include <limits>

namespace common {

namespace {

// Splits a pattern at the ";" that are not quoted or escaped.
QStringList sections(const QString &pattern)
{
    // Quotes and backslashes stay in the pieces for later readers such as unitOf. The last piece
    // is appended even when empty, so the list has at least one entry: an empty pattern gives one
    // empty section, and "0;" gives two.
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            // The escaped character is copied along with its backslash, so an escaped ";" does not
            // split and an escaped quote does not start quoting.
            current += c;
            current += pattern.at(++i);
            continue;
        } else if (c == u';' && !quoted) {
            out.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.append(current);
    return out;
}

bool isNullKeyword(const QString &section)
{
    return section.trimmed().compare(QStringLiteral("Null"), Qt::CaseInsensitive) == 0;
}

QString formatSection(double value, const QString &section)
{
    if (isNullKeyword(section))
        return QString();
    return Format(value, section, PercentSign::Literal);
}

// The locale setting with "," decimals and "." thousands while it lives;
// nothing is touched when the setting has them already.
class FixedSeparators
{
public:
    explicit FixedSeparators(bool fixed)
    {
        const NumberLocale &current = NumberLocale::current();
        if (!fixed
            || (current.decimalSeparator == QLatin1String(",")
                && current.thousandsSeparator == QLatin1String(".")))
            return;
        // Copied before setCurrent, so the destructor has the whole earlier setting to put back.
        m_saved = current;
        NumberLocale changed = current;
        changed.decimalSeparator = QStringLiteral(",");
        changed.thousandsSeparator = QStringLiteral(".");
        NumberLocale::setCurrent(changed);
        m_changed = true;
    }
    ~FixedSeparators()
    {
        if (m_changed)
            NumberLocale::setCurrent(m_saved);
    }
    // A copy would put the saved setting back a second time, possibly over a later change.
    FixedSeparators(const FixedSeparators &) = delete;
    FixedSeparators &operator=(const FixedSeparators &) = delete;

private:
    NumberLocale m_saved;
    bool m_changed = false;
};

// The text a pattern's positive section shows around the number: "%" in
// "##0.00 %", "€" in "#,##0.00 €"; empty when there is none.
QString unitOf(const QString &pattern)
{
    // Only quotes, "#", "0", "," and "." are dropped, in quoted text too, unless a backslash
    // precedes them. "##0.00 %" leaves " %", which simplified trims to "%".
    const QString positive = sections(pattern).value(0);
    QString unit;
    for (qsizetype i = 0; i < positive.size(); ++i) {
        const QChar c = positive.at(i);
        if (c == u'\\' && i + 1 < positive.size())
            unit += positive.at(++i);
        else if (c != u'"' && c != u'#' && c != u'0' && c != u',' && c != u'.')
            unit += c;
    }
    return unit.simplified();
}

} // namespace

NumberBox::NumberBox(QWidget *parent)
    : QLineEdit(parent)
    , m_min(-std::numeric_limits<double>::max())
    , m_max(std::numeric_limits<double>::max())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes from editing and not from setText, so showValue can rewrite the text
    // without marking it as typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

QVariant NumberBox::value() const
{
    return m_hasValue ? QVariant(m_value) : nullValue();
}

void NumberBox::setValue(const QVariant &value)
{
    if (isMissingValue(value) || !IsNumeric(value)) {
        clearValue();
        return;
    }
    setValue(CDbl(value));
}

// Setting the same value again still rewrites the text, discarding anything typed, but sends no
// signal. The fields and the text change before the signal goes out, so a slot that reads the box
// sees the new state.
void NumberBox::setValue(double value)
{
    const bool changed = !m_hasValue || m_value != value;
    m_hasValue = true;
    m_value = value;
    showValue();
    if (changed)
        Q_EMIT valueChanged(this->value());
}

void NumberBox::clearValue()
{
    const bool changed = m_hasValue;
    m_hasValue = false;
    m_value = 0.0;
    showValue();
    if (changed)
        Q_EMIT valueChanged(value());
}

void NumberBox::setDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    showValue();
}

void NumberBox::setEditFormat(const QString &pattern)
{
    m_editFormat = pattern;
    showValue();
}

void NumberBox::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void NumberBox::setFixedSeparators(bool fixed)
{
    m_fixedSeparators = fixed;
    showValue();
}

bool NumberBox::commitText()
{
    m_rejection.clear();
    // A text nobody touched may be rounded by its format, so reading it back could change the
    // value: 2.346 shown with "0.00" would return as 2.35.
    if (!m_edited)
        return true;
    bool ok = false;
    const QVariant parsed = parseText(text(), &ok, m_fixedSeparators);
    if (!ok) {
        // The refusal is worded under the same separators the text was read with.
        const FixedSeparators separators(m_fixedSeparators);
        m_rejection = typedNumberMessage(text());
        return false;
    }
    if (isNullValue(parsed)) {
        clearValue();
        showValue();
        return true;
    }
    // Both bounds are accepted: with a range of 0 to 100, 100 passes and 100.5 is refused. A
    // refusal leaves m_value and the edited mark as they were.
    const double v = parsed.toDouble();
    if (v < m_min || v > m_max) {
        const FixedSeparators separators(m_fixedSeparators);
        m_rejection = typedNumberRangeMessage(m_min, m_max, m_fieldName, unitOf(m_displayFormat));
        return false;
    }
    setValue(v);
    showValue();
    return true;
}

QString NumberBox::formatValue(const QVariant &value, const QString &pattern, bool fixedSeparators)
{
    const FixedSeparators separators(fixedSeparators);
    return formatValue(value, pattern);
}

QString NumberBox::formatValue(const QVariant &value, const QString &pattern)
{
    // The order of the tests matters: a missing value has to be dealt with before CDbl, and zero
    // before the sign tests. An empty third section does not count, so zero then goes on as a
    // value that is not negative.
    const QStringList parts = sections(pattern);
    if (isMissingValue(value)) {
        if (parts.size() >= 4)
            return formatSection(0.0, parts.at(3));
        return QString();
    }
    const double v = CDbl(value);
    if (pattern.isEmpty())
        return CStr(v);
    if (v == 0.0 && parts.size() >= 3 && !parts.at(2).isEmpty())
        return formatSection(0.0, parts.at(2));
    // With "0.00;Null", -5 gives an empty text while 5 goes on to Format.
    if (v < 0.0 && parts.size() >= 2 && isNullKeyword(parts.at(1)))
        return QString();
    if (v >= 0.0 && isNullKeyword(parts.at(0)))
        return QString();
    // Format picks the positive and negative sections; the empty section is
    // not its business.
    const QString numeric = parts.size() >= 4 ? parts.mid(0, 3).join(u';') : pattern;
    return Format(v, numeric, PercentSign::Literal);
}

QVariant NumberBox::parseText(const QString &text, bool *ok, bool fixedSeparators)
{
    // Lives until the call in the return statement has finished, so the setting is restored only
    // after the text has been read.
    const FixedSeparators separators(fixedSeparators);
    return parseText(text, ok);
}

QVariant NumberBox::parseText(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        *ok = true;
        return nullValue();
    }
    const TypedNumber n = readTypedNumber(t);
    *ok = n.isOk();
    return *ok ? QVariant(n.value) : QVariant();
}

void NumberBox::keyPressEvent(QKeyEvent *event)
{
    // insert replaces any selected text. The event goes no further, so the key's own character is
    // not typed as well.
    if (isKeypadDecimal(event)) {
        const FixedSeparators separators(m_fixedSeparators);
        insert(NumberLocale::current().decimalSeparator);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Back over a text it refused (or left when the window lost the focus):
    // the text stays as typed, for the user to mend.
    if (!m_edited)
        showValue();
    // When a popup such as the context menu closes, the focus returns with this reason, and
    // selecting everything would lose the user's own selection.
    if (event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void NumberBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Opening a popup is not leaving the box, so the typed text is not committed yet.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (commitText()) {
        showValue();
        return;
    }
    // The window lost the focus (another program, the message itself):
    // the text waits as typed for the user to come back. As an item editor
    // the view tells the refusal.
    if (event->reason() == Qt::ActiveWindowFocusReason || m_refusing || !m_tellsRefusal)
        return;
    // Stays set until the message closes, so focus losses in between do not queue another one. The
    // zero timer lets the focus change in progress finish first, and the reason is copied because
    // a later commitText clears m_rejection.
    m_refusing = true;
    QPointer<NumberBox> self(this);
    const QString why = m_rejection;
    QTimer::singleShot(0, this, [self, why] {
        msgBox(why, vbExclamation);
        // The box may have been destroyed while the message was up.
        if (!self)
            return;
        self->m_refusing = false;
        self->setFocus(Qt::OtherFocusReason);
        self->selectAll();
    });
}

// The decimal key gives a period or a comma depending on the keyboard layout, so both count; the
// modifier leaves out the same characters typed on the main keys.
bool isKeypadDecimal(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::KeypadModifier)
        && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma);
}

namespace {

class DecimalKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || !isKeypadDecimal(key))
            return false;
        edit->insert(NumberLocale::current().decimalSeparator);
        return true;
    }
};

} // namespace

void useDecimalKeyOfLocale(QLineEdit *edit)
{
    // The line edit is the filter's parent, so the filter is deleted with it.
    edit->installEventFilter(new DecimalKeyFilter(edit));
}

void NumberBox::showValue()
{
    m_edited = false;
    const QVariant v = value();
    // Covers the CStr branch as well, which formats without going through formatValue.
    const FixedSeparators separators(m_fixedSeparators);
    if (hasFocus())
        setText(m_editFormat.isEmpty() ? (m_hasValue ? CStr(m_value) : QString())
                                       : formatValue(v, m_editFormat));
    else
        setText(formatValue(v, m_displayFormat));
}

} // namespace common
