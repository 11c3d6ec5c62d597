#pragma once

#include <QString>

#include <optional>

namespace vennickupdate {

class mdlModule;

// What the download progress window shows, read from the queue state.
struct TextosProgreso
{
    // Both bars have this maximum; their values are kept within 0 and it.
    static constexpr int Maximo = 100;
    QString lblFileCount;
    int Progreso1 = 0;
    int Progreso2 = 0;
    // Empty: the time-left line keeps its text.
    std::optional<QString> lblTimeLeft;
    QString caption;
    QString Label1;
    QString lblCurrentFile;
};

// Steps 2 to 9 of UpdateProgress at the queue clock's time `ahora` (ms):
// the file count, the bars, the rate (cola.TransferRate, halved towards the
// average since the run began) and the time left while bytes have moved and
// time has passed, the caption, the file line. Numbers carry the
// program-wide locale's decimal separator.
TextosProgreso calcularProgreso(mdlModule &cola, qint64 ahora);

// "1h 2 m 5 s" for 3725; "1 m " for 60; "" for 0; "-3 s" for -3.
QString textoDuracion(qint64 segundos);
// The rate in KB/s with two decimals and thousands in groups ("0,50",
// "1.234,50").
QString textoTasa(float tasa);
// bytes / 1024 rounded to two decimals, a half to even, written with two
// decimals and thousands in groups ("172.181,00").
QString textoKB(qint64 bytes);

} // namespace vennickupdate
