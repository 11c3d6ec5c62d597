/*
 * Turns a model's period code and date columns into the period text and number of days.
 * TextoPeriodoModelo reads the code through codigoDe, and code 6 alone goes on to read its two
 * dates through fechaModelo. Both helpers answer none for a value they cannot read, and
 * TextoPeriodoModelo passes that on as its own none. Nothing is kept between calls but the two
 * constant tables of quarter texts.
 */
#include "workspace/periodomodelo.h"

#include "common/variants.h"
#include "common/vbformat.h"

#include <QDate>
#include <QDateTime>

#include <array>

namespace workspace {

namespace {

// The period code as a whole number; none for Null or a value that is no
// number (the caller keeps its days).
std::optional<qint64> codigoDe(const QVariant &valor)
{
    // Tested before converting, because a typed Null converts to 0 with ok true and would pass for
    // code 0.
    if (common::isNullValue(valor) || common::isEmptyValue(valor))
        return std::nullopt;
    bool ok = false;
    const qint64 codigo = valor.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return codigo;
}

} // namespace

std::optional<QDate> fechaModelo(const QVariant &valor)
{
    if (common::isNullValue(valor) || common::isEmptyValue(valor))
        return std::nullopt;
    QDate fecha;
    switch (valor.typeId()) {
    case QMetaType::QDate:
        fecha = valor.toDate();
        break;
    case QMetaType::QDateTime:
        fecha = valor.toDateTime().date();
        break;
    case QMetaType::QString:
        // The first ten characters are the date part, so "2024-02-01T10:30:00" is read as
        // 2024-02-01.
        fecha = QDate::fromString(valor.toString().left(10), Qt::ISODate);
        break;
    // Other types, a number for example, leave `fecha` a null date, which the validity check below
    // turns into none.
    default:
        break;
    }
    if (!fecha.isValid())
        return std::nullopt;
    return fecha;
}

std::optional<PeriodoModelo> TextoPeriodoModelo(common::ProgramId programa, const QVariant &trimestre,
                                                const QVariant &fechaInicio, const QVariant &fechaFinal)
{
    const std::optional<qint64> codigo = codigoDe(trimestre);
    if (!codigo)
        return std::nullopt;

    // merovane writes "trimestre" in lower case in the quarters' texts.
    static const std::array<QString, 5> trimestres { QStringLiteral("(Trimestre Inicial)"),
                                                     QStringLiteral("(Primer Trimestre)"),
                                                     QStringLiteral("(Segundo Trimestre)"),
                                                     QStringLiteral("(Tercer Trimestre)"),
                                                     QStringLiteral("(Cuarto Trimestre)") };
    static const std::array<QString, 5> trimestresMerovane { QStringLiteral("(trimestre Inicial)"),
                                                             QStringLiteral("(Primer trimestre)"),
                                                             QStringLiteral("(Segundo trimestre)"),
                                                             QStringLiteral("(Tercer trimestre)"),
                                                             QStringLiteral("(Cuarto trimestre)") };

    // This range check also guards the array index. Code 3 gives "(Tercer Trimestre)" and 90 days;
    // code 0 counts 90 days as well.
    if (*codigo >= 0 && *codigo <= 4) {
        const auto &textos = programa == common::ProgramId::Merovane ? trimestresMerovane : trimestres;
        return PeriodoModelo { textos[size_t(*codigo)], 90 };
    }
    if (*codigo == 5)
        return PeriodoModelo { QStringLiteral("(Año Completo)"), 360 };
    if (*codigo == 6) {
        const std::optional<QDate> inicio = fechaModelo(fechaInicio);
        const std::optional<QDate> final_ = fechaModelo(fechaFinal);
        // One unreadable date is enough to give no period at all.
        if (!inicio || !final_)
            return std::nullopt;
        // From 01/02/2024 to 01/03/2024 is 29 days: the end day is not counted, equal dates give 0
        // and an end before the start gives a negative number.
        return PeriodoModelo { QStringLiteral(" del ") + common::Format(*inicio, QStringLiteral("Short Date"))
                                   + QStringLiteral(" al ")
                                   + common::Format(*final_, QStringLiteral("Short Date")),
                               qint32(inicio->daysTo(*final_)) };
    }
    return PeriodoModelo { QStringLiteral("(No definido el Periodo)"), 360 };
}

} // namespace workspace
