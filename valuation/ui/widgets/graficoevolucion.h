#pragma once

#include <QWidget>

namespace valuation {

// "Gráficos de Evolución": an empty tool window that centres itself when it
// is made. No window opens it yet.
class GraficoEvolucion : public QWidget
{
    Q_OBJECT

public:
    explicit GraficoEvolucion(QWidget *parent = nullptr);
};

} // namespace valuation
