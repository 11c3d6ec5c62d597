#!/usr/bin/python3
"""The vectorised floor of the valuation's Monte Carlo, for bench_valoracion.

The same run with numpy: the same draws (MT19937 from the fixed seed, the
draws made before the run skipped, the top 24 bits of each over 2^24), the
same arithmetic in the same order done on whole arrays, and the same rows
written to the report database's `montecarlo` table in one transaction after
emptying it, then the mean and deviation of the company values. The rows go
in as multi-row INSERT ... SELECT statements of LOTE rows each, their values
bound from one flat list per statement: SQLite computes the keys, the year,
the constants and the last year's values itself, and no Python runs per row.
The connection is set up as the engine's (journal in memory, `synchronous`
off), so that neither pays a disk flush the other does not. What is timed is
the run alone, from emptying the table to the statistics, not Python's start.

Before its first run the floor reads the rows the engine left in the table;
after its last it reads its own and says whether they are the same, value for
value (the line "rows" of its output).

Usage: suelo_montecarlo.py DATABASE EXPERIMENTS YEARS SKIPPED T KD RF PRINF PRSUP PRF NETO LOANS [RUNS]
Prints "floor <ms of the last run> mean <company value mean> deviation <deviation> rows <same|differ> <how>".
"""
import sqlite3
import sys
import time

import numpy as np

COLUMNAS = ("idexperimento", "idmontecarlo", "valorpronostico", "ts", "x", "limiteinferior", "limitesuperior",
            "flte", "wacc", "primariesgo", "pr_factorcorreccion", "kd", "rf", "t", "ke", "valorcontinuacion",
            "valorempresa")
# The values bound per row: the row's index from 0, then what SQLite cannot
# compute from it. ?1 is the years, ?2 to ?5 the constants.
POR_FILA = 10
INSERTAR = (
    "INSERT INTO montecarlo (" + ", ".join(COLUMNAS) + ") SELECT CAST(column1 AS INTEGER) / ?1, "
    "CAST(column1 AS INTEGER) + 1, column2, column3, CAST(column1 AS INTEGER) % ?1, column4, column5, column6, "
    "column3, column7, ?2, ?3, ?4, ?5, column8, CASE WHEN CAST(column1 AS INTEGER) % ?1 = ?1 - 1 THEN column9 END, "
    "CASE WHEN CAST(column1 AS INTEGER) % ?1 = ?1 - 1 THEN column10 END FROM (VALUES {filas})")
LOTE = 3000  # rows per statement: 30,000 bound values, under SQLite's 32,766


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
    # (1 + w)^-(c + 1) by one division a year, as the engine divides.
    divisores = np.empty((filas, anos + 1))
    divisores[:, 0] = 1
    divisores[:, 1:] = (1 + w)[:, None]
    descuento = np.divide.accumulate(divisores, axis=1)[:, 1:]
    vp = np.cumsum(flte * descuento, axis=1)
    vc = np.where(w != 0, descuento[:, -1] * flte[:, -1] / np.where(w != 0, w, 1), 0.0)
    valor = vc + vp[:, -1]

    n = filas * anos
    tabla = np.column_stack([np.arange(n, dtype=np.float64), vp.ravel(), np.repeat(w, anos), np.tile(inferior, filas),
                             np.tile(superior, filas), flte.ravel(), np.repeat(prima, anos), np.repeat(ke, anos),
                             np.repeat(vc, anos), np.repeat(valor, anos)])
    constantes = [anos, prf, kd, rf, t]
    fila = "(" + ", ".join("?" * POR_FILA) + ")"
    for inicio in range(0, n, LOTE):
        parte = tabla[inicio:inicio + LOTE]
        db.execute(INSERTAR.replace("{filas}", ", ".join([fila] * len(parte))), constantes + parte.ravel().tolist())
    db.execute("COMMIT")
    distintos = valor[valor != 0]
    media = float(distintos.mean()) if distintos.size else 0.0
    desviacion = float(distintos.std(ddof=1)) if distintos.size > 1 else 0.0
    return media, desviacion


def filas_de(db):
    return db.execute("SELECT %s FROM montecarlo ORDER BY idmontecarlo" % ", ".join(COLUMNAS)).fetchall()


def comparar(motor, suelo):
    """'same', or 'differ' with the first difference."""
    if len(motor) != len(suelo):
        return "differ %d rows against the engine's %d" % (len(suelo), len(motor))
    for a, b in zip(motor, suelo):
        for columna, x, y in zip(COLUMNAS, a, b):
            if x != y or type(x) is not type(y):
                return "differ row %s column %s: %r against the engine's %r" % (a[1], columna, y, x)
    return "same %d" % len(motor)


def main():
    if len(sys.argv) < 13:
        raise SystemExit(__doc__)
    ruta = sys.argv[1]
    experimentos, anos, salto = (int(v) for v in sys.argv[2:5])
    t, kd, rf, prinf, prsup, prf, neto, prestamos = (float(v) for v in sys.argv[5:13])
    veces = int(sys.argv[13]) if len(sys.argv) > 13 else 2
    db = sqlite3.connect(ruta, isolation_level=None)
    db.execute("PRAGMA journal_mode = MEMORY")
    db.execute("PRAGMA synchronous = OFF")
    motor = filas_de(db)
    for _ in range(veces):
        inicio = time.perf_counter()
        media, desviacion = correr(db, experimentos, anos, salto, t, kd, rf, prinf, prsup, prf, neto, prestamos)
        ms = (time.perf_counter() - inicio) * 1000
    filas = comparar(motor, filas_de(db))
    db.close()
    print("floor %.3f mean %.17g deviation %.17g rows %s" % (ms, media, desviacion, filas))


if __name__ == "__main__":
    main()
