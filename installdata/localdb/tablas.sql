-- Local reference database "tablas.mdb" (SQLite): the tranches and the
-- parameters of the housing-loan tax deduction. Amounts and rates are stored
-- as decimal numbers and read as fixed point.

CREATE TABLE deduccioneshipoteca (
    id                          BIGINT NOT NULL PRIMARY KEY,
    hipoteca                    SMALLINT,
    anos                        SMALLINT,
    base                        DOUBLE PRECISION,
    tipo                        DOUBLE PRECISION,
    tramo                       SMALLINT,
    porcentajefinanciacion      DOUBLE PRECISION,
    anominimosmantenerdeduccion DOUBLE PRECISION,
    amortizacionmaximapermitida DOUBLE PRECISION,
    numeroanosiniciales         SMALLINT
);

-- Placeholder figures, plausible but not the law of any year: replace them
-- with the tranches in force before shipping. Tranche set 1 is the general
-- one, set 2 the one for a loan that finances little of the price or repays
-- fast; group 1 the first years after the purchase, group 2 the later ones.
-- Each (hipoteca, anos) pair keeps its tranches in id order: first tranche,
-- second tranche. The deduction reads its four parameters from the first
-- row of set 1: porcentajefinanciacion (share of the price financed),
-- anominimosmantenerdeduccion (years), amortizacionmaximapermitida (share of
-- the principal) and numeroanosiniciales (number of first years).
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo, porcentajefinanciacion,
                                 anominimosmantenerdeduccion, amortizacionmaximapermitida, numeroanosiniciales)
VALUES (1, 1, 1, 4507.59, 0.25, 1, 0.7, 3, 0.4, 2);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (2, 1, 1, 4507.59, 0.15, 2);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (3, 1, 2, 4507.59, 0.20, 1);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (4, 1, 2, 4507.59, 0.15, 2);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (5, 2, 1, 4507.59, 0.20, 1);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (6, 2, 1, 4507.59, 0.15, 2);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (7, 2, 2, 4507.59, 0.15, 1);
INSERT INTO deduccioneshipoteca (id, hipoteca, anos, base, tipo, tramo) VALUES (8, 2, 2, 4507.59, 0.10, 2);
