// The placeholders of quintara's report blocks all get a value: every
// "@…@" token of every block file is a report variable that a valuation run
// of the fixture model wrote, or one the report road fills itself (the
// company, its activity, the period, the page break, the pictures); no token
// holds another name the merge would replace inside it, and no block asks
// for an absolute amount ("#abs#").
#include "common/tests/support/testenvironment.h"
#include "common/textcompare.h"
#include "installdata/tests/support/marcadoresquintara.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/tests/support/resultadosfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

QString carpetaBloques()
{
    return qEnvironmentVariable("VENNICK_SOURCE_DIR")
        + QStringLiteral("/installdata/content/quintara/informe/bloques");
}

// The text of a block as the report document reads it: inline markup goes
// without a trace, the other tags end a word, entities are decoded.
QString textoDelBloque(const QString &html)
{
    static const QRegularExpression enLinea(
        QStringLiteral("</?(span|b|i|u|em|strong|a|font|sub|sup)(\\s[^<>]*)?>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression etiqueta(QStringLiteral("<[^<>]*>"));
    static const QRegularExpression numerica(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString texto = html;
    texto.remove(enLinea);
    texto.replace(etiqueta, QStringLiteral("\n"));
    QString decodificado;
    qsizetype desde = 0;
    auto it = numerica.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        decodificado += texto.mid(desde, m.capturedStart() - desde);
        const char32_t codigo = m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16);
        decodificado += QString::fromUcs4(&codigo, 1);
        desde = m.capturedEnd();
    }
    decodificado += texto.mid(desde);
    static const struct
    {
        const char *entidad;
        const char16_t *texto;
    } entidades[] = {
        { "&nbsp;", u"\u00a0" }, { "&lt;", u"<" },     { "&gt;", u">" },     { "&quot;", u"\"" },
        { "&aacute;", u"á" },    { "&eacute;", u"é" }, { "&iacute;", u"í" }, { "&oacute;", u"ó" },
        { "&uacute;", u"ú" },    { "&ntilde;", u"ñ" }, { "&Aacute;", u"Á" }, { "&Eacute;", u"É" },
        { "&Iacute;", u"Í" },    { "&Oacute;", u"Ó" }, { "&Uacute;", u"Ú" }, { "&Ntilde;", u"Ñ" },
        { "&uuml;", u"ü" },      { "&euro;", u"€" },   { "&ordm;", u"º" },   { "&ordf;", u"ª" },
        { "&amp;", u"&" },
    };
    for (const auto &e : entidades)
        decodificado.replace(QLatin1String(e.entidad), QString::fromUtf16(e.texto));
    return decodificado;
}

// The tokens of a text: "@name@", with the year suffix "#n#" to "#n+k#" as
// part of the name; and what is left of the text once they are taken out.
struct Marcadores
{
    QStringList tokens;
    QString resto;
};

Marcadores marcadoresDe(const QString &texto)
{
    static const QRegularExpression token(QStringLiteral("@[^@\\s]+@(#n(\\+[0-9]+)?#)?"));
    Marcadores m;
    qsizetype desde = 0;
    auto it = token.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch t = it.next();
        m.tokens << t.captured(0);
        m.resto += texto.mid(desde, t.capturedStart() - desde) + u' ';
        desde = t.capturedEnd();
    }
    m.resto += texto.mid(desde);
    return m;
}

struct Bloque
{
    QString fichero;
    QString texto;
};

QList<Bloque> bloques()
{
    QList<Bloque> lista;
    const QDir carpeta(carpetaBloques());
    for (const QString &nombre : carpeta.entryList({ QStringLiteral("*.html") }, QDir::Files, QDir::Name)) {
        QFile f(carpeta.filePath(nombre));
        if (f.open(QIODevice::ReadOnly))
            lista.append({ nombre, textoDelBloque(QString::fromUtf8(f.readAll())) });
        else
            lista.append({ nombre, QString() });
    }
    return lista;
}

} // namespace

class TestMarcadoresValoracion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tokensOfABlock_data();
    void tokensOfABlock();
    void everyTokenHasAValue();
    void noTokenHoldsAnotherName();

private:
    // The names as the merge matches them (case folded).
    QSet<QString> m_escritas; // written by the fixture run
    QSet<QString> m_filas; // every row of the variable table
    QSet<QString> m_camino; // filled by the report road
    QList<Bloque> m_bloques;
};

// One valuation run of the results step's fixture model; the names it wrote
// and the rows of its variable table.
void TestMarcadoresValoracion::initTestCase()
{
    m_bloques = bloques();
    for (const QString &n : contenidotest::textosCaminoQuintara() + contenidotest::imagenesCaminoQuintara())
        m_camino.insert(common::foldCase(n));
    QCOMPARE(m_camino.size(), 45);

    valoraciontest::Valoracion v;
    RESULTADOS_PREPARAR(v.mundo, v.modelo, v.datos);
    QVERIFY(v.cargar());
    QVERIFY(v.prediccion->GuardarResultados(1, v.datos.metodo, v.modelo.idano));
    QCOMPARE(v.preguntasSinFila(), QStringList());
    const auto tabla = v.store->open(0);
    QVERIFY(tabla);
    for (const common::ReportVariableRow &fila : tabla->rows()) {
        m_filas.insert(common::foldCase(fila.nombre));
        if (fila.rellena)
            m_escritas.insert(common::foldCase(fila.nombre));
    }
    QVERIFY2(m_escritas.size() > 100, qPrintable(QString::number(m_escritas.size())));
}

void TestMarcadoresValoracion::cleanupTestCase()
{
    m_bloques.clear();
}

void TestMarcadoresValoracion::tokensOfABlock_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("resto");
    QTest::newRow("prose with amounts and percentages")
        << QStringLiteral("<p>asciende a @media_valor_empresa@&nbsp;€ (@%crecimiento_flte@ %).</p>")
        << QStringList { QStringLiteral("@media_valor_empresa@"), QStringLiteral("@%crecimiento_flte@") }
        << QStringLiteral("asciende a € ( %).");
    QTest::newRow("year columns are whole names")
        << QStringLiteral("<tr><td>@ano_flte@#n#</td><td>@flte_nof@#n+4#</td></tr>")
        << QStringList { QStringLiteral("@ano_flte@#n#"), QStringLiteral("@flte_nof@#n+4#") } << QString();
    QTest::newRow("inline markup and entities inside a token")
        << QStringLiteral("<p><b>@grafico_hist&oacute;rico_prestamos</b>@</p>")
        << QStringList { QStringLiteral("@grafico_histórico_prestamos@") } << QString();
    QTest::newRow("a paragraph end splits a token, its halves stay")
        << QStringLiteral("<p>@valor</p><p>medio@ y @ suelto</p>") << QStringList {}
        << QStringLiteral("@valor medio@ y @ suelto");
    QTest::newRow("the absolute-amount marker stays in the rest")
        << QStringLiteral("<p>#abs#@flte_nof@#n+1#</p>") << QStringList { QStringLiteral("@flte_nof@#n+1#") }
        << QStringLiteral("#abs#");
}

void TestMarcadoresValoracion::tokensOfABlock()
{
    QFETCH(QString, html);
    QFETCH(QStringList, tokens);
    QFETCH(QString, resto);
    const Marcadores m = marcadoresDe(textoDelBloque(html));
    QCOMPARE(m.tokens, tokens);
    QCOMPARE(m.resto.simplified(), resto);
}

// Every token is a name the run wrote or the road fills; no "@" is left
// outside a token and no block holds "#abs#".
void TestMarcadoresValoracion::everyTokenHasAValue()
{
    if (m_bloques.isEmpty())
        QSKIP("quintara's report blocks are not written yet");
    QStringList faltan;
    int tokens = 0;
    for (const Bloque &b : std::as_const(m_bloques)) {
        const Marcadores m = marcadoresDe(b.texto);
        for (const QString &t : m.tokens) {
            ++tokens;
            const QString clave = common::foldCase(t);
            if (!m_escritas.contains(clave) && !m_camino.contains(clave))
                faltan << QStringLiteral("%1: %2%3")
                              .arg(b.fichero, t,
                                   m_filas.contains(clave)
                                       ? QStringLiteral(" (a variable the run leaves empty)")
                                       : QString());
        }
        if (m.resto.contains(u'@'))
            faltan << QStringLiteral("%1: a stray \"@\" in \"%2\"")
                          .arg(b.fichero,
                               m.resto.mid(qMax<qsizetype>(0, m.resto.indexOf(u'@') - 30), 60).simplified());
        if (m.resto.contains(QStringLiteral("#abs#"), Qt::CaseInsensitive))
            faltan << b.fichero + QStringLiteral(": \"#abs#\"");
    }
    qInfo("%d tokens in %lld blocks", tokens, static_cast<long long>(m_bloques.size()));
    for (const QString &f : std::as_const(faltan))
        qWarning("%s", qPrintable(f));
    QVERIFY2(faltan.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faltan.size())));
}

// The merge replaces each variable wherever its name occurs: a token that
// holds another name whole would be cut into a value and a leftover.
void TestMarcadoresValoracion::noTokenHoldsAnotherName()
{
    if (m_bloques.isEmpty())
        QSKIP("quintara's report blocks are not written yet");
    const QSet<QString> nombres = m_filas + m_camino;
    QStringList faltas;
    QSet<QString> vistos;
    for (const Bloque &b : std::as_const(m_bloques)) {
        for (const QString &t : marcadoresDe(b.texto).tokens) {
            const QString clave = common::foldCase(t);
            if (vistos.contains(clave))
                continue;
            vistos.insert(clave);
            for (const QString &n : nombres) {
                if (n != clave && clave.contains(n))
                    faltas << QStringLiteral("%1: %2 holds %3").arg(b.fichero, t, n);
            }
        }
    }
    for (const QString &f : std::as_const(faltas))
        qWarning("%s", qPrintable(f));
    QVERIFY2(faltas.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faltas.size())));
}

VENNICK_TEST_MAIN(TestMarcadoresValoracion)
#include "tst_marcadoresvaloracion.moc"
