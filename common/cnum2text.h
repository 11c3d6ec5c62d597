#pragma once

#include <QString>

#include <array>

namespace common {

// Writes a number in Spanish words, as amounts are written on cheques and in
// reports: the whole part, an optional currency word, and the decimals as a
// second number after "con " with an optional cents word, each part in the
// gender asked for. Words carry no accents apart from "millón" ("dieciseis",
// "veintiun"). An instance keeps its word tables between calls; concurrent
// callers each use their own instance.
class cNum2Text
{
public:
    cNum2Text();

    // "Convierte un número a letras".
    // strNum: the number, with "," or "." as decimal separator, optional sign
    //   and thousands marks (see ConvDecimal);
    // lO: 0 = natural length, otherwise left-aligned in exactly lO characters
    //   (padded with spaces or cut); a negative width counts as 0;
    // NumDecimales: decimal digits written as the second number, 0 to 15;
    // sMoneda, sCentimos: currency and cents word in the singular, blank = none;
    // SexoMoneda: 0 feminine, other masculine (the whole part, and the
    //   hundreds of both parts);
    // SexoCentimos: 1 masculine, other feminine (the word one of the decimals).
    // Decimals that round up to a whole unit are carried into the whole part.
    // Gives a null text, and never throws, when the whole part is no number,
    // reaches 10^15 or NumDecimales is out of range.
    QString Numero2Letra(const QString &strNum, qint32 lO, qint32 NumDecimales, const QString &sMoneda,
                         const QString &sCentimos, qint32 SexoMoneda, qint32 SexoCentimos);

    // "Si la cadena contiene decimales, convertirlo al adecuado para usar con
    // Val": normalises a number text to the program locale's decimal
    // separator, written into sDecimal (the other one into sDecimalNo). A lone
    // other separator is the decimal one unless the text also holds sDecimal;
    // a separator found two or more times is a thousands mark and is removed.
    // Spaces are removed.
    QString ConvDecimal(const QString &strNum, QString &sDecimal, QString &sDecimalNo) const;

private:
    // Words of a whole-number text, with sufijo after the unit word one;
    // null when the text is no number or out of range.
    QString NumeroEnLetras(const QString &numero, const QString &sufijo);
    void IniciarTablas();
    QString Pluralizar(const QString &numero, const QString &palabra) const;

    QString grupoEnLetras(int grupo) const;

    QString m_sufijo; // after "un": "a" feminine, empty masculine
    QString m_terminacion; // of the hundreds: "as" or "os"
    bool m_tablasListas = false;
    QString m_tablasSufijo;
    QString m_tablasTerminacion;
    bool m_sexoMonedaFemenino = true; // of the previous call

    std::array<QString, 10> m_unidades;
    std::array<QString, 10> m_decenas;
    std::array<QString, 10> m_prefijosDecenas;
    std::array<QString, 10> m_centenas;
};

} // namespace common
