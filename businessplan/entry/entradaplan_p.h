#pragma once

// EntradaPlan's private part, shared by its source files.
#include "businessplan/entry/entradaplan.h"
#include "common/messageservice.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"

#include <QList>

#include <utility>

namespace businessplan {

// The entry's own messages: passed on at once, except while a close's save
// is tried (retener): then the boxes with only an OK button are kept, for
// the close to show the one that tells its reason (the same failure is told
// by every step). Questions and dialogs pass at once.
class RetenedorMensajes final : public common::MessageService
{
public:
    explicit RetenedorMensajes(common::MessageService &base)
        : m_base(base)
    { }

    void retener()
    {
        m_reteniendo = true;
        m_retenidos.clear();
    }
    QList<common::MessageRequest> soltar()
    {
        m_reteniendo = false;
        return std::exchange(m_retenidos, {});
    }

protected:
    common::MessageAnswer showMessage(const common::MessageRequest &r) override
    {
        if (!m_reteniendo || r.buttons != common::MessageButtons::OkOnly)
            return m_base.message(r);
        m_retenidos.append(r);
        return common::MessageAnswer::Ok;
    }
    QString showInputBox(const common::InputRequest &r) override { return m_base.inputBox(r); }
    QString showOpenFileDialog(const common::FileDialogRequest &r) override { return m_base.openFileName(r); }
    QString showSaveFileDialog(const common::FileDialogRequest &r) override { return m_base.saveFileName(r); }
    QString showFolderDialog(const common::FolderRequest &r) override { return m_base.chooseFolder(r); }
    common::PrinterDialogAnswer showPrinterDialog(const common::PrinterDialogRequest &r) override
    {
        return m_base.printerDialog(r);
    }
    void soundBeep() override { m_base.beep(); }

private:
    common::MessageService &m_base;
    bool m_reteniendo = false;
    QList<common::MessageRequest> m_retenidos;
};

struct EntradaPlan::Privado
{
    explicit Privado(Entradas entradas)
        : publicas(entradas)
        , retenedor(entradas.mensajes)
        , e { entradas.programa, entradas.informes, entradas.ayuda, retenedor }
    { }

    // As given, for the window; the entry itself tells through `retenedor`.
    Entradas publicas;
    RetenedorMensajes retenedor;
    Entradas e;
    qint64 idempresa = 0;
    qint64 idano = 0;
    data::Recordset datos;
    data::Recordset sueldos;
    data::Recordset formas;
    data::Recordset servicios;
    data::Recordset tributos;
    data::Recordset elementos;
    data::Recordset presupuesto;
    data::Recordset prestamos;
    data::Recordset descripciones;
    TablasNomina tablas;
    // The tests' failure inside the funding store (pruebaTrasPrestamos).
    PruebaAlmacen pruebaTrasPrestamos;
    // The tests' step before a row save commits (ponerPruebaAntesDeConfirmar).
    std::function<void()> pruebaAntesDeConfirmar;
    // The last failure to make a description row, told to the user.
    QString falloDescripcion;

    // Opens `rs` on the model's rows of `tabla` (its key the primary key),
    // ordered by the column `orden` when one is given.
    bool abrirDelModelo(data::Recordset &rs, const QString &tabla, QString *error, const QString &orden = {})
    {
        rs.setBaseTable(tabla);
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE idano = ?").arg(tabla);
        if (!orden.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + orden;
        if (rs.open(e.programa.ConexionPersistente(), sql, { idano }))
            return true;
        *error = rs.lastErrorText();
        return false;
    }
};

// Writes the pending row of `rs` (a row of model `idano`) after checking, in
// the same transaction, that the model still exists (data::modeloVigente):
// in the transaction open on its connection, else in one of its own. False
// with the reason in *error, nothing written; the pending edit stays, also
// when its own transaction fails to commit after the write. In its own
// transaction `antesDeConfirmar` (tests only) runs just before the commit.
bool guardarFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                          const std::function<void()> &antesDeConfirmar = {});
// The same around any write of a row of `rs` (`escribir`, which gives its
// failure's reason in its argument).
bool escribirFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                           const std::function<bool(QString *error)> &escribir,
                           const std::function<void()> &antesDeConfirmar = {});

// Reads the rows of `rs` again only when they can be read: a requery that
// fails leaves the source closed and empty, which its grid shows as nothing
// and a run takes for no rows. A copy is read first on the same connection;
// false, the rows held untouched, when it cannot be.
bool releerSiSePuede(data::Recordset &rs);

} // namespace businessplan
