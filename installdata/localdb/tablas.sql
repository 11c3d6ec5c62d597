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
