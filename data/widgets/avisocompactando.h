#pragma once

#include <QDialog>

class QFrame;
class QLabel;

namespace data {

// The notice "Compactando Datos" shown while a compaction runs: a fixed tool
// window without minimise or maximise buttons, centred on the screen when
// loaded. Whoever starts the compaction closes it when it ends.
class AvisoCompactando : public QDialog
{
    Q_OBJECT

public:
    explicit AvisoCompactando(QWidget *parent = nullptr);
    ~AvisoCompactando() override;

    static QString textoAviso();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();

    bool m_cargado = false;
    QFrame *m_frame1 = nullptr;
    QLabel *m_label1 = nullptr;
};

} // namespace data
