#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace loans {

// One entry of a drop-down list of the loan windows: its caption and the
// number kept as its item data.
struct EntradaLista
{
    QString texto;
    qint32 valor = 0;

    friend bool operator==(const EntradaLista &, const EntradaLista &) = default;
};

// What the loan's list operations need of a drop-down list. The widget side
// implements it over a combo box; ListaEntradas holds the entries in memory.
class ListaDesplegable
{
public:
    virtual ~ListaDesplegable() = default;

    virtual int count() const = 0;
    // Appends an entry at the end, its number as item data.
    virtual void addItem(const QString &texto, qint32 valor) = 0;
    virtual qint32 itemData(int index) const = 0;
    // -1 when nothing is selected.
    virtual int currentIndex() const = 0;
    virtual void setCurrentIndex(int index) = 0;
};

// A drop-down list in memory: the entries in order and the selected index.
class ListaEntradas final : public ListaDesplegable
{
public:
    int count() const override { return int(m_entradas.size()); }
    void addItem(const QString &texto, qint32 valor) override { m_entradas.append({ texto, valor }); }
    qint32 itemData(int index) const override { return m_entradas.at(index).valor; }
    int currentIndex() const override { return m_actual; }
    // An index out of range selects nothing (-1), as a combo box does.
    void setCurrentIndex(int index) override { m_actual = index >= 0 && index < count() ? index : -1; }

    const QList<EntradaLista> &entradas() const { return m_entradas; }

private:
    QList<EntradaLista> m_entradas;
    int m_actual = -1;
};

// The entries of the loan's list fillers, in the order they are appended.
QList<EntradaLista> entradasFraccionamiento();
QList<EntradaLista> entradasIndices();
QList<EntradaLista> entradasOperaciones();
QList<EntradaLista> entradasPrimeraRevision();

// Appends the entries to the list (without clearing it) and selects its
// first entry (index 0).
void rellenarLista(ListaDesplegable &lista, const QList<EntradaLista> &entradas);

} // namespace loans
