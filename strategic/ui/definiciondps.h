#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <optional>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// Makes the model's missing rows of karn_definicion_proyecciones for the
// block of the profit-and-loss account that holds the line campo (the
// statements' loader of that block, with its keys, defaults and
// "Modificado" 2), so that a definition typed before the first run is kept
// in the row the engine's loader finds later. False, doing nothing, when
// no block holds the code; the loader's own errors go through mensajes.
bool asegurarFilasDefinicion(data::OConexionBasedatos &empresa, qint64 idano, const QString &campo,
                             common::MessageService &mensajes);

// What the projection data dialog of one profit-and-loss line edits: the
// line's row of karn_definicion_proyecciones (percentages shown as points,
// stored as fractions), its level in the layout karn_griddatos of the
// local report database (the group copy) and the state code it hands back.
// What ordering a year's range (in percent) changed, for the user: the
// year and magnitude (`que`, "año N+1, precio"), the three figures typed and
// the three taken; empty when they are the same.
QString avisoRangoOrdenado(const QString &que, const std::array<double, 3> &tecleado,
                           const std::array<double, 3> &tomado);

class DefinicionDPS
{
public:
    // Minimum, most probable and maximum change of one year, in points;
    // none for an empty box.
    struct Rango
    {
        std::optional<double> minimo;
        std::optional<double> probable;
        std::optional<double> maximo;
    };

    // informes: the local report database (its karn_griddatos); none: the
    // layout cannot be read (no group copy).
    DefinicionDPS(data::OConexionBasedatos &empresa, data::OConexionBasedatos *informes,
                  common::MessageService &mensajes);

    // Fills the state for one line: the layout row's level, then the stored
    // definition (its missing rows made first). False after "Error en
    // Inicializar: idano:" + idano + ". Campo: " + campo + ":: " and the
    // description; the values then stay as far as they were loaded.
    bool Inicializar(qint64 idano, const QString &campo, qint16 modificado, qint16 TipoDPS);

    qint64 idano() const { return m_idano; }
    QString campo() const { return m_campo; }
    qint16 Modificado() const { return m_modificado; }
    qint16 tipoDPS() const { return m_tipoDPS; }
    // TipoDPS 2: no variability and elasticity rows; their loaded values
    // are written back unchanged.
    bool formaCorta() const { return m_tipoDPS == 2; }
    // "Copiar valores a todo el grupo" is offered for lines of level 3.
    bool grupoDisponible() const { return m_nivel == 3; }
    bool cargada() const { return m_cargada; }

    bool proyectar() const { return m_proyectar; }
    // Checking gives the state 3, unchecking 1 (nothing when unchanged).
    void setProyectar(bool proyectar);

    // The sliders in whole points: weight 0 to 100, variability 0 to 100,
    // elasticity 0 to 200. A move by the user gives the state 3.
    int ponderacion() const { return m_ponderacion; }
    int variabilidad() const { return m_variabilidad; }
    int elasticidad() const { return m_elasticidad; }
    void moverPonderacion(int valor);
    void moverVariabilidad(int valor);
    void moverElasticidad(int valor);
    bool elasticidadHabilitada() const { return m_variabilidad != 0; }
    bool cantidadesVisibles() const { return m_variabilidad != 100; }
    // The sliders' captions with their values.
    QString textoPonderacion() const;
    QString textoVariabilidad() const;
    QString textoElasticidad() const;

    // The ranges of year i (0 to 2: N+1 to N+3). Typing in them leaves the
    // state code as it is.
    Rango precio(int i) const { return m_precio.at(i); }
    Rango cantidad(int i) const { return m_cantidad.at(i); }
    void setPrecio(int i, const Rango &rango) { m_precio.at(i) = rango; }
    void setCantidad(int i, const Rango &rango) { m_cantidad.at(i) = rango; }
    // Orders the three values of a year when a box of it is left: a maximum
    // below the minimum takes it and the most probable value the new
    // maximum; then the most probable value is brought inside the range.
    // An empty box leaves the year as it is. The answer tells the user what
    // ordering changed (empty when it kept what was typed).
    QString AjustarPrecios(int i);
    QString AjustarCantidades(int i);
    static Rango ajustado(const Rango &rango);

    // Writes the definition into the line's row and, with copiarGrupo,
    // into every line of the consecutive run of layout rows of its level
    // that has a definition row; all in one transaction. False after
    // "Error en GuardarDPS: idano:" + idano + ". Campo: " + code + ":: " and
    // the description; nothing is then written.
    [[nodiscard]] bool GuardarDPS(bool copiarGrupo);

private:
    struct FilaRejilla;
    // The loaded fractions, to write back what the user did not change.
    struct Cargado
    {
        QVariant variabilidad;
        QVariant elasticidad;
        std::array<std::array<QVariant, 3>, 3> precio {}; // [year][min, probable, max]
        std::array<std::array<QVariant, 3>, 3> cantidad {};
        std::array<Rango, 3> precioPuntos {};
        std::array<Rango, 3> cantidadPuntos {};
    };

    void leerNivel();
    void leerDefinicion();
    QString prefijoError(const QString &procedimiento, const QString &campo) const;

    data::OConexionBasedatos &m_empresa;
    data::OConexionBasedatos *m_informes;
    common::MessageService &m_mensajes;
    qint64 m_idano = 0;
    QString m_campo;
    qint16 m_modificado = 0;
    qint16 m_tipoDPS = 0;
    std::optional<int> m_nivel;
    bool m_cargada = false;
    bool m_proyectar = true;
    int m_ponderacion = 0;
    int m_variabilidad = 0;
    int m_elasticidad = 0;
    std::array<Rango, 3> m_precio {};
    std::array<Rango, 3> m_cantidad {};
    Cargado m_cargado;
};

} // namespace strategic
