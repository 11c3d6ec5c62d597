#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

namespace strategic {

class EntradaEstados;

// The window "Estados Financieros" of halvex: the statements grid of one
// model, the year box, the stress-test settings and the run. It shows and
// drives an EntradaEstados.
class IntroducirDatosFRM1 : public QWidget
{
    Q_OBJECT

public:
    // Takes the entry (its databases and program) for its life.
    IntroducirDatosFRM1(std::unique_ptr<EntradaEstados> entrada, QWidget *propietario);
    ~IntroducirDatosFRM1() override;

    EntradaEstados &entrada();
    // The opener's four settings, then Confirmar_Click.
    void abrirModelo(qint64 IdanoModelo, qint64 idempresa, const QDate &desde, const QDate &hasta);
    void Confirmar_Click();

    // "Excel": the grid into LocalPath_UAC + "/preview/Proyeccion" + a key +
    // ".xlsx", opened with the program associated with it. The file written,
    // empty when none was.
    QString exportarHoja();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
