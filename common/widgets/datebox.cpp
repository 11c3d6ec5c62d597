/*
 * Keeps one QDate as the value and treats the line edit's text as a view of it. setValue,
 * clearValue and committed typing all end in setDate, which stores the date, has showValue rewrite
 * the text and then signals a change. Typing only raises m_edited; commitText, run when the focus
 * leaves, parses the text, and showValue lowers the flag whenever it writes.
 */
#include "common/widgets/datebox.h"

#include "common/variants.h"
#include "common/vbformat.h"

#include <QFocusEvent>
#include <QRegularExpression>

namespace common {

DateBox::DateBox(QWidget *parent)
    : QLineEdit(parent)
    , m_displayFormat(QStringLiteral("dd/mm/yyyy"))
    , m_editFormat(QStringLiteral("dd/mm/yyyy"))
{
    // textEdited comes from the user's editing and not from setText, so showValue never marks its
    // own output as typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    showValue();
}

QVariant DateBox::value() const
{
    return m_date.isValid() ? QVariant(m_date) : nullValue();
}

void DateBox::setValue(const QVariant &value)
{
    if (isMissingValue(value)) {
        clearValue();
        return;
    }
    if (value.metaType().id() == QMetaType::QDateTime) {
        setDate(value.toDateTime().date());
        return;
    }
    if (value.metaType().id() == QMetaType::QDate) {
        setDate(value.toDate());
        return;
    }
    clearValue();
}

void DateBox::setDate(QDate date)
{
    if (!date.isValid())
        date = QDate();
    const bool changed = date != m_date;
    m_date = date;
    // Runs for an equal date too: with the default formats a typed 1/2/24 becomes 01/02/2024 even
    // when no signal follows.
    showValue();
    if (changed)
        Q_EMIT valueChanged(value());
}

void DateBox::setDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    showValue();
}

void DateBox::setEditFormat(const QString &pattern)
{
    m_editFormat = pattern;
    showValue();
}

bool DateBox::commitText()
{
    // Unedited text is not parsed, as it may be in a display format that parseText cannot read.
    if (!m_edited)
        return true;
    bool ok = false;
    const QVariant parsed = parseText(text(), m_editFormat, &ok);
    if (!ok)
        return false;
    setDate(isNullValue(parsed) ? QDate() : parsed.toDate());
    showValue();
    return true;
}

QVariant DateBox::parseText(const QString &text, const QString &editFormat, bool *ok)
{
    *ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *ok = true;
        return nullValue();
    }
    auto fullYear = [](const QString &digits) {
        const int y = digits.toInt();
        // "29" gives 2029 and "30" gives 1930. Longer input is taken as it stands, so "0000" is
        // year 0, which QDate rejects.
        if (digits.size() <= 2)
            return y >= 30 ? 1900 + y : 2000 + y;
        return y;
    };
    if (editFormat.compare(QStringLiteral("yyyy"), Qt::CaseInsensitive) == 0) {
        static const QRegularExpression year(QStringLiteral("^(\\d{1,4})$"));
        const auto m = year.match(t);
        if (!m.hasMatch())
            return {};
        const QDate d(fullYear(m.captured(1)), 1, 1);
        *ok = d.isValid();
        return *ok ? QVariant(d) : QVariant();
    }
    static const QRegularExpression dmy(
        QStringLiteral("^(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\s*[/.-]\\s*(\\d{2}|\\d{4})$"));
    const auto m = dmy.match(t);
    if (!m.hasMatch())
        return {};
    const QDate d(fullYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
    *ok = d.isValid();
    return *ok ? QVariant(d) : QVariant();
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    showValue();
    if (event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // When nothing was typed, commitText has not redrawn, so this call switches to the display
    // format. Unreadable text stays, still marked as edited.
    if (commitText())
        showValue();
}

void DateBox::showValue()
{
    m_edited = false;
    if (!m_date.isValid()) {
        setText(QString());
        return;
    }
    setText(Format(m_date, hasFocus() ? m_editFormat : m_displayFormat));
}

} // namespace common
