// Times of the multi-period fill and the merge over a report of some sixty
// pages with 300 variables in each of the six tables (built, not run by
// CTest): bench_combinar [variables] [filler paragraphs]
#include "data/recordset.h"
#include "report/tests/support/documentofixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before the application object is built, because Qt chooses its platform plugin in that
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number becomes 0, which leaves the report without variables.
    const int variables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    const int relleno = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;

    reporttest::Documento d;
    QStringList parrafos;
    for (int i = 0; i < variables; ++i) {
        const QString v = QStringLiteral("@VAR%1@").arg(i, 3, 10, QLatin1Char('0'));
        QString p = QStringLiteral("La partida %1 vale %1; ").arg(v);
        // Counts down from five periods ahead to the current one: for i = 7, @VAR007@#n+5# down to
        // @VAR007@#n+1#, then @VAR007@#n#.
        for (int k = 5; k >= 0; --k)
            p += v + (k == 0 ? QStringLiteral("#n#") : QStringLiteral("#n+%1#").arg(k)) + u' ';
        p += v + QStringLiteral("#n+1#ABS.");
        parrafos << p;
        // One value per table, k apart. Variables below 150 are negative: i = 0 gives -150037.5 in
        // table 0, so the ABS mark meets both signs.
        for (int k = 0; k < 6; ++k)
            d.variable(k, v, QStringLiteral("M"), (i - 150) * 1000.25 + k);
    }
    // Spreads the filler among the variable paragraphs. The modulus is the current size plus one,
    // so the index never passes the end: with 300 variables, i = 50 gives 350 % 351 = 350, an
    // append, and i = 51 wraps to 5.
    for (int i = 0; i < relleno; ++i)
        parrafos.insert((i * 7) % (parrafos.size() + 1),
                        QStringLiteral("Texto de relleno del informe, sin marcas, que ocupa una línea."));
    d.escribir(parrafos.join(u'\n'));
    const int paginas = d.texto().paginas();

    QElapsedTimer reloj;
    reloj.start();
    data::Recordset sinLista;
    d.doc->CombinarVariasTablas(sinLista, true);
    const qint64 relleno_ms = reloj.elapsed();
    // restart sets the clock back to zero, so the merge is timed without the fill.
    reloj.restart();
    d.doc->Combinar_Click(true);
    const qint64 combinar_ms = reloj.elapsed();

    // A leftover placeholder or any recorded message makes the exit code 1.
    const bool limpio = !d.plano().contains(QStringLiteral("@VAR")) && d.mensajes.count() == 0;
    std::printf("pages %d, variables %d per table\n", paginas, variables);
    std::printf("CombinarVariasTablas: %lld ms\n", static_cast<long long>(relleno_ms));
    std::printf("Combinar_Click:       %lld ms\n", static_cast<long long>(combinar_ms));
    std::printf("total:                %lld ms (%s)\n", static_cast<long long>(relleno_ms + combinar_ms),
                limpio ? "every placeholder replaced" : "PLACEHOLDERS LEFT");
    return limpio ? 0 : 1;
}
