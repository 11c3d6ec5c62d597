-- Local report database "v2008.xel" (SQLite): the report variables, the
-- data-check list and the period names.
-- The variables of year N are in "variables"; those of the years N-1 to N-5
-- are in "variablesn_1" to "variablesn_5" (written "[Variablesn-1]" and so
-- on in the older Access queries): the underscore spelling needs no quoting
-- on any engine. Yes/no columns are SMALLINT holding -1 and 0.

CREATE TABLE variables (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE variablesn_1 (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE variablesn_2 (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE variablesn_3 (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE variablesn_4 (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE variablesn_5 (
    nombre           VARCHAR(100) NOT NULL COLLATE NOCASE PRIMARY KEY,
    formato          VARCHAR(10),
    valor            DOUBLE PRECISION DEFAULT 0,
    valortexto       TEXT,
    err              SMALLINT DEFAULT 0,
    rellena          SMALLINT DEFAULT 0,
    pastel           SMALLINT DEFAULT 0,
    detenerejecucion SMALLINT DEFAULT 0
);

CREATE TABLE tipoerrores (
    idtipoerror BIGINT NOT NULL PRIMARY KEY,
    tipoerror   SMALLINT,
    descripcion TEXT,
    ayuda       TEXT
);

CREATE TABLE errores (
    iderror     INTEGER PRIMARY KEY AUTOINCREMENT,
    tipoerror   SMALLINT,
    descripcion TEXT,
    ayuda       TEXT,
    numero      VARCHAR(20)
);

CREATE TABLE tipotrimestres (
    valor  SMALLINT NOT NULL PRIMARY KEY,
    nombre VARCHAR(50)
);

INSERT INTO tipotrimestres (valor, nombre) VALUES (0, 'Trimestre Inicial');
INSERT INTO tipotrimestres (valor, nombre) VALUES (1, '1º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (2, '2º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (3, '3º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (4, '4º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (5, 'Año Completo');
INSERT INTO tipotrimestres (valor, nombre) VALUES (6, 'Entre Fechas');
