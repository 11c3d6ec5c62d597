-- Local analyses catalogue "a2008.xel" (SQLite), for models under the 2007
-- accounting plan: the analyses a report can hold, their groups, and the list
-- of analyses of the next report (keyed by the record-key counter).
-- Yes/no columns are SMALLINT holding -1 and 0.

CREATE TABLE contadorclaves (
    id          SMALLINT NOT NULL PRIMARY KEY,
    ultimaclave BIGINT NOT NULL
);

CREATE TABLE analisis (
    idanalisis     BIGINT NOT NULL PRIMARY KEY,
    epigrafe       INTEGER,
    nombre         VARCHAR(255),
    posicion       INTEGER,
    idtipoanalisis INTEGER
);

CREATE TABLE grupoanalisis (
    idgrupoanalisis BIGINT NOT NULL PRIMARY KEY,
    nombregrupo     VARCHAR(255),
    posicion        INTEGER,
    seleccionado    SMALLINT DEFAULT 0,
    observacion     TEXT
);

CREATE TABLE grupoanalisis2analisis (
    idgrupoanalisis BIGINT NOT NULL,
    idanalisis      BIGINT NOT NULL,
    PRIMARY KEY (idgrupoanalisis, idanalisis)
);

CREATE TABLE analisis_a_realizar (
    id            BIGINT NOT NULL PRIMARY KEY,
    idempresa     BIGINT,
    idanalisis    BIGINT,
    epigrafe      INTEGER,
    nombre        VARCHAR(255),
    posicion      INTEGER,
    observacion   SMALLINT DEFAULT 0,
    observaciones TEXT
);

INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, 2147483647);
