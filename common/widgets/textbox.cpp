/*
 * Keeps its own limit beside Qt's, since 0, meaning none here, reaches QLineEdit as its default of
 * 32767.
 */
#include "common/widgets/textbox.h"

namespace common {

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{ }

void TextBox::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    QLineEdit::setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TextBox::setValue(const QString &text)
{
    setText(m_maxLength > 0 ? text.left(m_maxLength) : text);
}

} // namespace common
