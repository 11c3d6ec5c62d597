#pragma once

#include <QWidget>

#include <memory>

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The accrual policy dialog of one balance line: its three yearly amounts,
// capped by the line's year-N balance. Created anew for every opening,
// shown modeless over the statements window, deleted when it closes.
class PoliticasEstrategicasDPS_FRM : public QWidget
{
    Q_OBJECT

public:
    PoliticasEstrategicasDPS_FRM(data::OConexionBasedatos &empresa, QWidget *propietario);
    ~PoliticasEstrategicasDPS_FRM() override;

    void Inicializar(double saldoN, qint64 idano1, const QString &campo1, const QString &Epigrafe1,
                     qint16 modificado1);

Q_SIGNALS:
    // The dialog closed; the line's marker state.
    void Descargado(int Modificado);
    // A value changed (the projected columns are out of date).
    void Modificado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
