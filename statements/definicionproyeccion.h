#pragma once

#include "statements/keyedcollection.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>

namespace common {
class MessageService;
class UniformSource;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace statements {

// Price and quantity change ranges of the three projected years (years 1 to
// 3 are N+1 to N+3), as fractions: 0.05 is 5 %. All 0 when made.
class c_evolucion_partida
{
public:
    float Año1_Precio_minimo = 0.0f;
    float Año1_Precio_maximo = 0.0f;
    float Año1_Cantidad_minimo = 0.0f;
    float Año1_Cantidad_maximo = 0.0f;
    float Año2_Precio_minimo = 0.0f;
    float Año2_Precio_maximo = 0.0f;
    float Año2_Cantidad_minimo = 0.0f;
    float Año2_Cantidad_maximo = 0.0f;
    float Año3_Precio_minimo = 0.0f;
    float Año3_Precio_maximo = 0.0f;
    float Año3_Cantidad_minimo = 0.0f;
    float Año3_Cantidad_maximo = 0.0f;
};

// How one profit-and-loss line of one year's account is projected. Shares,
// weights and changes are fractions. Plain read-write fields; the defaults are
// those of a definition that was never loaded.
class c_Definicion_Proyeccion
{
public:
    // Weight of year N in the base of the first projected year (N-1 gets the rest).
    float Porcentaje_ponderacion = 0.5f;
    // Share of the line that varies with net turnover; the rest is fixed.
    float Porcentaje_Variabilidad_respecto_INCN = 0.5f;
    // Elasticity of the variable share to the turnover's quantity change.
    float Porcentaje_elasticidad = 1.0f;
    c_evolucion_partida Evolucion_partida;
    // Fixed and variable part and base amount of the line's latest projection.
    double ParteFija = 0.0;
    double ParteVariable = 0.0;
    double Media = 0.0;
    // Most probable changes of projected years 1 to 3.
    double MasProbable_precio1 = 0.0;
    double MasProbable_precio2 = 0.0;
    double MasProbable_precio3 = 0.0;
    double MasProbable_cantidad1 = 0.0;
    double MasProbable_cantidad2 = 0.0;
    double MasProbable_cantidad3 = 0.0;
    // Member path of the line in the account (its key) and its column code.
    QString VarKey;
    QString campo;
    // Status code of the definition's stored row (1 until loaded).
    qint16 Modificado = 1;
    // False: the line projects to 0.
    bool proyectar = true;

    // Draws answer with the most probable changes instead of random ones.
    bool EscenarioMasProbable() const { return m_escenarioMasProbable; }
    void setEscenarioMasProbable(bool masProbable) { m_escenarioMasProbable = masProbable; }

    // Forgets the changes drawn so far and sets the mode: most probable
    // (true) or random (false).
    void Aleatorios_Reiniciar(bool EscenarioMasProbable);
    // The price or quantity change of projected year index año (3, 4, 5:
    // N+1 to N+3) for the current projection, as a fraction. The first
    // request of a year takes the most probable change, or in random mode
    // min + r x (max - min) with one r = aleatorios.nextSingle() from the
    // year's bounds; every later request until the next reset gives that
    // same value, 0 included. Any other index gives 0 and changes nothing.
    // A failure of the source reaches the caller.
    double Aleatorio_Evolucion_Precio(qint16 año, common::UniformSource &aleatorios);
    double Aleatorio_Evolucion_Cantidad(qint16 año, common::UniformSource &aleatorios);

private:
    // One cached change of one projected year: the value and whether it was drawn.
    struct Sorteo
    {
        double valor = 0.0;
        bool sorteado = false;
    };
    // The change of year index año (3 to 5): the quantity or the price.
    double sortear(qint16 año, bool cantidad, common::UniformSource &aleatorios);

    bool m_escenarioMasProbable = false;
    Sorteo m_precio[3];
    Sorteo m_cantidad[3];
};

// The definitions of one block of a profit-and-loss account, in registration
// order, keyed by VarKey; keys are compared without regard to case (accented
// letters too). Positions are 1-based. Errors are the collection's own
// common::VbError, left to the caller: 457 for a duplicate key, 9 for a
// position out of range, 5 for a key not present. Copying copies the
// definitions under the keys they were added with, so every account holds
// its own.
class c_Definicion_Proyecciones
{
    using Lista = KeyedCollection<c_Definicion_Proyeccion>;

public:
    c_Definicion_Proyecciones() = default;
    c_Definicion_Proyecciones(const c_Definicion_Proyecciones &other);
    c_Definicion_Proyecciones &operator=(const c_Definicion_Proyecciones &other);
    c_Definicion_Proyecciones(c_Definicion_Proyecciones &&) noexcept = default;
    c_Definicion_Proyecciones &operator=(c_Definicion_Proyecciones &&) noexcept = default;
    ~c_Definicion_Proyecciones();

    // Sets the item's VarKey to key and its campo to campo and adds it at
    // the end under key. Returns the stored item.
    c_Definicion_Proyeccion &Add(std::shared_ptr<c_Definicion_Proyeccion> item, const QString &campo,
                                 const QString &key);
    c_Definicion_Proyeccion &Item(qint32 posicion) { return *m_items.Item(posicion); }
    const c_Definicion_Proyeccion &Item(qint32 posicion) const { return *m_items.Item(posicion); }
    c_Definicion_Proyeccion &Item(const QString &key) { return *m_items.Item(key); }
    const c_Definicion_Proyeccion &Item(const QString &key) const { return *m_items.Item(key); }
    qint32 Count() const { return m_items.Count(); }
    // The key is present (no error when it is not).
    bool Contiene(const QString &key) const;
    void Remove(qint32 posicion) { m_items.Remove(posicion); }
    void Remove(const QString &key) { m_items.Remove(key); }
    void Clear() { m_items.Clear(); }

    // Loads every definition with a non-empty VarKey from the model's rows of
    // karn_definicion_proyecciones in the company database, adding the rows
    // that are missing (in one transaction) and loading each added row back.
    // Any error ends the load with "Error en CargarDPS: " and its description,
    // shown through mensajes; nothing reaches the caller.
    void CargarDPS(qint64 idano, data::OConexionBasedatos &conexion, common::MessageService &mensajes);

    // Aleatorios_Reiniciar on every definition, in position order.
    void Aleatorios_Reiniciar(bool EscenarioMasProbable);

    // Enumeration in position order, over the definitions themselves.
    template<class Item> class Iterador
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Item>;
        using difference_type = std::ptrdiff_t;
        using pointer = Item *;
        using reference = Item &;

        Iterador() = default;
        explicit Iterador(Lista::const_iterator it)
            : m_it(it)
        { }
        reference operator*() const { return **m_it; }
        pointer operator->() const { return m_it->get(); }
        Iterador &operator++()
        {
            ++m_it;
            return *this;
        }
        Iterador operator++(int)
        {
            Iterador previo = *this;
            ++m_it;
            return previo;
        }
        friend bool operator==(const Iterador &, const Iterador &) = default;

    private:
        Lista::const_iterator m_it {};
    };
    using iterator = Iterador<c_Definicion_Proyeccion>;
    using const_iterator = Iterador<const c_Definicion_Proyeccion>;

    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    Lista m_items;
};

// One row of a block's registration table.
struct RegistroDefinicion
{
    QStringView VarKey;
    QStringView campo;
};

// The registration tables of the three blocks, in registration order:
// 25 operating lines, 2 financial-income lines, 6 financial-expense lines.
std::span<const RegistroDefinicion> tablaOperacionesContinuadas();
std::span<const RegistroDefinicion> tablaIngresosFinancieros();
std::span<const RegistroDefinicion> tablaGastosFinancieros();

// The registration of each block (its CrearDefinicionProyecciones): empties
// DPS and adds one new default definition per row of the block's table, in
// order. An error ends it; the definitions added so far stay. The operating
// block shows "Error al CrearDefinicionProyecciones: " + description, the
// financial-expense block "Error en CrearDefinicionProyecciones:" +
// description (both with the error icon, through mensajes); the
// financial-income block shows nothing.
void registrarOperacionesContinuadas(c_Definicion_Proyecciones &DPS, common::MessageService &mensajes);
void registrarIngresosFinancieros(c_Definicion_Proyecciones &DPS);
void registrarGastosFinancieros(c_Definicion_Proyecciones &DPS, common::MessageService &mensajes);

} // namespace statements
