#pragma once

#include <QDate>
#include <QLineEdit>
#include <QString>
#include <QVariant>

namespace common {

// The date input box. Its value is a date or Null (an empty box). Away from
// the focus it shows the date in its display format, while it has the focus
// in its edit format (both "dd/mm/yyyy" unless set; patterns as Format's).
// Typed text is day, month and year separated by "/", "-" or "."; a two-digit
// year is read as 19xx from 30 up, else 20xx. An edit format of "yyyy" reads
// a year alone as 1 January of it.
class DateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateBox(QWidget *parent = nullptr);

    // A QDate, or Null (common::nullValue()) when the box is empty.
    QVariant value() const;
    QDate date() const { return m_date; }
    bool isNull() const { return !m_date.isValid(); }
    // A date or date-time; anything else (Empty, Null, an invalid date)
    // empties the box.
    void setValue(const QVariant &value);
    void setDate(QDate date);
    void clearValue() { setDate(QDate()); }

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &pattern);

    // Reads the text typed since the value was shown: true when it is empty
    // or a valid date (the value follows), false otherwise (the value stays,
    // the text is left as typed).
    bool commitText();

    // Reads typed text as above: Null for blank text, an invalid QVariant
    // and ok false when it is no date.
    static QVariant parseText(const QString &text, const QString &editFormat, bool *ok);

Q_SIGNALS:
    void valueChanged(const QVariant &value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();

    QDate m_date;
    bool m_edited = false;
    QString m_displayFormat;
    QString m_editFormat;
};

} // namespace common
