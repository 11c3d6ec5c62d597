#pragma once

#include "loans/listadesplegable.h"

class QComboBox;

namespace loans {

// A combo box seen as a loan drop-down list: entries with their number as
// item data. Does not own the combo box.
class ComboLista final : public ListaDesplegable
{
public:
    explicit ComboLista(QComboBox *combo)
        : m_combo(combo)
    { }

    int count() const override;
    void addItem(const QString &texto, qint32 valor) override;
    qint32 itemData(int index) const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;

private:
    QComboBox *m_combo;
};

} // namespace loans
