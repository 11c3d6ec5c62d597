#pragma once

#include <QLineEdit>
#include <QString>
#include <QVariant>

class QKeyEvent;

namespace common {

// The numeric input box. Its value is a double or Null (an empty box). Away
// from the focus it shows the value in its display format, while it has the
// focus in its edit format; typed text is read in the locale setting
// ("1.234,5" is 1234.5), with "%" and "€" allowed behind the number.
//
// Formats are number patterns of up to four sections: positive, negative,
// zero and empty. "%" and "€" are literal text (the value is a percentage
// already). A section that reads "Null" shows an empty box. An empty display
// format shows the value as CStr does.
//
// With fixed separators the box shows and reads "." for thousands and ","
// for decimals whatever the locale setting says (the money boxes).
class NumberBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString fieldName READ fieldName WRITE setFieldName)

public:
    explicit NumberBox(QWidget *parent = nullptr);

    // A double, or Null (common::nullValue()) when the box is empty.
    QVariant value() const;
    bool isNull() const { return !m_hasValue; }
    // The value, or `fallback` when the box is empty.
    double valueOr(double fallback) const { return m_hasValue ? m_value : fallback; }
    // Numbers and numeric text in the locale setting; Empty, Null and
    // anything else empty the box. A number outside the range is kept as
    // it is given (only typed values are checked).
    void setValue(const QVariant &value);
    void setValue(double value);
    void clearValue();

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &pattern);

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    void setRange(double minimum, double maximum);

    // The field a refusal of the range names, a singular subject with its
    // article ("El margen de contribución"); the bounds then carry the unit
    // of the display format ("%", "€"). Empty: "El valor debe estar...".
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }

    // "." thousands and "," decimals whatever NumberLocale::current() says.
    bool fixedSeparators() const { return m_fixedSeparators; }
    void setFixedSeparators(bool fixed);

    // Reads the text typed in the box as the new value: true when it is
    // empty or a number inside the range, or nothing was typed since the
    // value was shown; otherwise the value stays and the text is left as
    // typed.
    bool commitText();
    // Why the last commitText() refused the text; empty when it did not.
    QString rejection() const { return m_rejection; }
    // Whether the box tells a refusal itself when it loses the focus (the
    // default). An item view's editor is told by its view: off.
    bool tellsRefusal() const { return m_tellsRefusal; }
    void setTellsRefusal(bool tells) { m_tellsRefusal = tells; }

    // The text of a value (a double or Null) in a box format.
    static QString formatValue(const QVariant &value, const QString &pattern);
    static QString formatValue(const QVariant &value, const QString &pattern, bool fixedSeparators);
    // Reads typed text: an empty or blank text is Null; a number in the
    // locale setting, with "%" or "€" behind it, is a double; anything else
    // gives an invalid QVariant and ok false.
    static QVariant parseText(const QString &text, bool *ok);
    static QVariant parseText(const QString &text, bool *ok, bool fixedSeparators);

Q_SIGNALS:
    void valueChanged(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();

    QString m_rejection;
    bool m_refusing = false;
    bool m_tellsRefusal = true;
    bool m_hasValue = false;
    bool m_edited = false;
    bool m_fixedSeparators = false;
    double m_value = 0.0;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_fieldName;
    double m_min;
    double m_max;
};

// Lets the keypad's decimal key type the locale's decimal separator in a
// line edit (grid editors; NumberBox does it itself).
void useDecimalKeyOfLocale(QLineEdit *edit);
// True when the key event is the keypad's decimal key.
bool isKeypadDecimal(const QKeyEvent *event);

} // namespace common
