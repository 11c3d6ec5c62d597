/*
 * Builds the Spanish set of texts and keeps the one setting in force for the process. Readers get
 * it through current() and setCurrent() replaces it; both work on the same object, which starts
 * out as Spanish. Nothing here locks, so a change must not run while another thread reads.
 */
#include "common/numberlocale.h"

namespace common {

namespace {

NumberLocale &currentLocale()
{
    // Built on the first call, so code that runs during static initialisation also finds a
    // complete setting.
    static NumberLocale locale = NumberLocale::spanish();
    return locale;
}

} // namespace

NumberLocale NumberLocale::spanish()
{
    NumberLocale l;
    l.decimalSeparator = QStringLiteral(",");
    l.thousandsSeparator = QStringLiteral(".");
    l.currencySymbol = QStringLiteral("€");
    l.dateSeparator = QStringLiteral("/");
    l.timeSeparator = QStringLiteral(":");
    l.monthNames = { QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
                     QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
                     QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
                     QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre") };
    l.shortMonthNames
        = { QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("abr"),
            QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
            QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic") };
    l.dayNames = { QStringLiteral("domingo"),   QStringLiteral("lunes"),  QStringLiteral("martes"),
                   QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                   QStringLiteral("sábado") };
    l.shortDayNames
        = { QStringLiteral("dom"), QStringLiteral("lun"), QStringLiteral("mar"), QStringLiteral("mié"),
            QStringLiteral("jue"), QStringLiteral("vie"), QStringLiteral("sáb") };
    l.trueText = QStringLiteral("Verdadero");
    l.falseText = QStringLiteral("Falso");
    l.shortDatePattern = QStringLiteral("dd/mm/yyyy");
    // The inner quotes keep "de" as plain text; without them its d would be read as a day field.
    l.longDatePattern = QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");
    // Minutes are n in VB patterns, because m is the month.
    l.longTimePattern = QStringLiteral("h:nn:ss");
    l.shortTimePattern = QStringLiteral("hh:nn");
    return l;
}

const NumberLocale &NumberLocale::current()
{
    return currentLocale();
}

void NumberLocale::setCurrent(const NumberLocale &locale)
{
    // Assigns in place, so references handed out earlier by current() stay valid and show the new
    // values.
    currentLocale() = locale;
}

} // namespace common
