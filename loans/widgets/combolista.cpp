/*
 * Passes rows of text, each with an integer value, to and from a QComboBox.
 */
#include "loans/widgets/combolista.h"

#include <QComboBox>

namespace loans {

int ComboLista::count() const
{
    return m_combo->count();
}

void ComboLista::addItem(const QString &texto, qint32 valor)
{
    m_combo->addItem(texto, valor);
}

qint32 ComboLista::itemData(int index) const
{
    // An index without a row yields an invalid QVariant, which converts to 0.
    return m_combo->itemData(index).toInt();
}

int ComboLista::currentIndex() const
{
    return m_combo->currentIndex();
}

void ComboLista::setCurrentIndex(int index)
{
    // With 3 rows, 3 or -2 clears the selection.
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

} // namespace loans
