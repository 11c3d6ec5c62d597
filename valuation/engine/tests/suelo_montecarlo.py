#!/usr/bin/python3
"""The vectorised floor of the valuation's Monte Carlo, for bench_valoracion.

The same run with numpy: the same draws (MT19937 from the fixed seed, the
draws made before the run skipped, the top 24 bits of each over 2^24), the
same arithmetic done on whole arrays, and the same rows written to the
report database's `montecarlo` table in one transaction after emptying it,
then the mean and deviation of the company values. What is timed is the run
alone, from emptying the table to the statistics, not Python's start.

Usage: suelo_montecarlo.py DATABASE EXPERIMENTS YEARS SKIPPED T KD RF PRINF PRSUP PRF NETO LOANS [RUNS]
Prints "floor <ms of the last run> mean <company value mean> deviation <deviation>".
"""
import sqlite3
import sys
import time

import numpy as np

COLUMNAS = ("idexperimento", "idmontecarlo", "valorpronostico", "ts", "x", "limiteinferior", "limitesuperior",
            "flte", "wacc", "primariesgo", "pr_factorcorreccion", "kd", "rf", "t", "ke", "valorcontinuacion",
            "valorempresa")


def limites(db, anos):
    """The limits of years 0 to anos - 1, as the engine reads them."""
    inferior, superior = [], []
    for x, li, ls in db.execute("SELECT x, limiteinferior, limitesuperior FROM tendencia ORDER BY idgrafico"):
        if len(inferior) == anos:
            break
        if x is not None and int(x) == len(inferior):
            inferior.append(float(li or 0))
            superior.append(float(ls or 0))
    if len(inferior) < anos:
        raise SystemExit("tendencia lacks the limits of %d years" % anos)
    return np.array(inferior), np.array(superior)


def correr(db, experimentos, anos, salto, t, kd, rf, prinf, prsup, prf, neto, prestamos):
    # Emptied on its own, as the engine does, then one transaction for the rows.
    db.execute("DELETE FROM montecarlo")
    db.execute("BEGIN")
    inferior, superior = limites(db, anos)
    filas = experimentos
    fuente = np.random.RandomState(5489)
    if salto:
        fuente.randint(0, 2**32, size=salto, dtype=np.uint32)
    u = (fuente.randint(0, 2**32, size=filas * (anos + 1), dtype=np.uint32) >> 8).astype(np.float64)
    u = (u / 16777216.0).reshape(filas, anos + 1)
    lo = (1 + prf) * prinf * 100
    hi = (1 + prf) * prsup * 100
    prima = (lo + u[:, 0] * (hi - lo)) / 100
    ke = prima + rf
    if neto + prestamos != 0:
        w = (1 - t) * kd * prestamos / (neto + prestamos) + neto / (neto + prestamos) * ke
    else:
        w = np.zeros(filas)
    flte = inferior + u[:, 1:] * (superior - inferior)
    descuento = np.cumprod(np.repeat((1 / (1 + w))[:, None], anos, axis=1), axis=1)
    vp = np.cumsum(flte * descuento, axis=1)
    vc = np.where(w != 0, descuento[:, -1] * flte[:, -1] / np.where(w != 0, w, 1), 0.0)
    valor = vc + vp[:, -1]

    n = filas * anos
    ultimo = np.zeros((filas, anos), dtype=bool)
    ultimo[:, -1] = True
    ultimo = ultimo.ravel()
    continuacion = np.repeat(vc, anos).astype(object)
    empresa = np.repeat(valor, anos).astype(object)
    continuacion[~ultimo] = None
    empresa[~ultimo] = None
    wr = np.repeat(w, anos).tolist()
    constante = lambda v: [v] * n
    columnas = [
        np.repeat(np.arange(filas), anos).tolist(),
        list(range(1, n + 1)),
        vp.ravel().tolist(),
        wr,
        np.tile(np.arange(anos), filas).tolist(),
        np.tile(inferior, filas).tolist(),
        np.tile(superior, filas).tolist(),
        flte.ravel().tolist(),
        wr,
        np.repeat(prima, anos).tolist(),
        constante(prf),
        constante(kd),
        constante(rf),
        constante(t),
        np.repeat(ke, anos).tolist(),
        continuacion.tolist(),
        empresa.tolist(),
    ]
    db.executemany("INSERT INTO montecarlo (%s) VALUES (%s)" % (", ".join(COLUMNAS), ", ".join("?" * len(COLUMNAS))),
                   zip(*columnas))
    db.execute("COMMIT")
    distintos = valor[valor != 0]
    media = float(distintos.mean()) if distintos.size else 0.0
    desviacion = float(distintos.std(ddof=1)) if distintos.size > 1 else 0.0
    return media, desviacion


def main():
    if len(sys.argv) < 13:
        raise SystemExit(__doc__)
    ruta = sys.argv[1]
    experimentos, anos, salto = (int(v) for v in sys.argv[2:5])
    t, kd, rf, prinf, prsup, prf, neto, prestamos = (float(v) for v in sys.argv[5:13])
    veces = int(sys.argv[13]) if len(sys.argv) > 13 else 2
    db = sqlite3.connect(ruta, isolation_level=None)
    for _ in range(veces):
        inicio = time.perf_counter()
        media, desviacion = correr(db, experimentos, anos, salto, t, kd, rf, prinf, prsup, prf, neto, prestamos)
        ms = (time.perf_counter() - inicio) * 1000
    db.close()
    print("floor %.3f mean %.17g deviation %.17g" % (ms, media, desviacion))


if __name__ == "__main__":
    main()
