#pragma once

#include <QLineEdit>
#include <QString>

namespace common {

// The text input box: a line of text with a maximum length (0: no limit)
// and an optional input mask in Qt's mask language.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    // 0 means no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    QString format() const { return inputMask(); }
    void setFormat(const QString &mask) { setInputMask(mask); }

    // The text as typed, cut to the maximum length.
    void setValue(const QString &text);

private:
    int m_maxLength = 0;
};

} // namespace common
