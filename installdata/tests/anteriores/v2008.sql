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

-- The projected years of a run, one row per year and experiment, in the
-- layout of the company database's contablebpgc.
CREATE TABLE contablebpgc (
    idcontablebpgc         BIGINT NOT NULL PRIMARY KEY,
    idempresa              BIGINT,
    idano                  BIGINT,
    ano                    SMALLINT,
    proyeccion             SMALLINT,
    idexperimento          BIGINT,
    masprobable            SMALLINT,
    -- balance sheet, then its totals (nta: total assets, squared through cash)
    naai                   DOUBLE PRECISION,
    naaii                  DOUBLE PRECISION,
    naaiii                 DOUBLE PRECISION,
    naaiv                  DOUBLE PRECISION,
    naav                   DOUBLE PRECISION,
    naavi                  DOUBLE PRECISION,
    naavii                 DOUBLE PRECISION,
    nabi                   DOUBLE PRECISION,
    nabii                  DOUBLE PRECISION,
    nabii1                 DOUBLE PRECISION,
    nabii2                 DOUBLE PRECISION,
    nabii3                 DOUBLE PRECISION,
    nabiii                 DOUBLE PRECISION,
    nabiv                  DOUBLE PRECISION,
    nabv                   DOUBLE PRECISION,
    nabvi                  DOUBLE PRECISION,
    npa1i1                 DOUBLE PRECISION,
    npa1i2                 DOUBLE PRECISION,
    npa1ii                 DOUBLE PRECISION,
    npa1iii                DOUBLE PRECISION,
    npa1iv                 DOUBLE PRECISION,
    npa1v                  DOUBLE PRECISION,
    npa1vi                 DOUBLE PRECISION,
    npa1vii                DOUBLE PRECISION,
    npa1viii               DOUBLE PRECISION,
    npa2                   DOUBLE PRECISION,
    npa3                   DOUBLE PRECISION,
    npbi                   DOUBLE PRECISION,
    npbii1                 DOUBLE PRECISION,
    npbii2                 DOUBLE PRECISION,
    npbii3                 DOUBLE PRECISION,
    npbiii                 DOUBLE PRECISION,
    npbiv                  DOUBLE PRECISION,
    npbv                   DOUBLE PRECISION,
    npbvi                  DOUBLE PRECISION,
    npbvii                 DOUBLE PRECISION,
    npci                   DOUBLE PRECISION,
    npciii1                DOUBLE PRECISION,
    npciii2                DOUBLE PRECISION,
    npciii3                DOUBLE PRECISION,
    npciii                 DOUBLE PRECISION,
    npcv1                  DOUBLE PRECISION,
    npcv2                  DOUBLE PRECISION,
    npcv                   DOUBLE PRECISION,
    npcvi                  DOUBLE PRECISION,
    nta                    DOUBLE PRECISION,
    ntp                    DOUBLE PRECISION,
    npa                    DOUBLE PRECISION,
    npa1                   DOUBLE PRECISION,
    npa1i                  DOUBLE PRECISION,
    npb                    DOUBLE PRECISION,
    npbii                  DOUBLE PRECISION,
    npc                    DOUBLE PRECISION,
    npcii                  DOUBLE PRECISION,
    npciv                  DOUBLE PRECISION,
    -- profit and loss: lines, then the computed results and indicators
    pyg1                   DOUBLE PRECISION,
    pyg2                   DOUBLE PRECISION,
    pyg3                   DOUBLE PRECISION,
    "600"                  DOUBLE PRECISION,
    "601"                  DOUBLE PRECISION,
    "602"                  DOUBLE PRECISION,
    "60"                   DOUBLE PRECISION,
    pyg5                   DOUBLE PRECISION,
    pyg6                   DOUBLE PRECISION,
    "620"                  DOUBLE PRECISION,
    "621"                  DOUBLE PRECISION,
    "622"                  DOUBLE PRECISION,
    "623"                  DOUBLE PRECISION,
    "624"                  DOUBLE PRECISION,
    "625"                  DOUBLE PRECISION,
    "626"                  DOUBLE PRECISION,
    "627"                  DOUBLE PRECISION,
    "628"                  DOUBLE PRECISION,
    "629"                  DOUBLE PRECISION,
    "631"                  DOUBLE PRECISION,
    "62"                   DOUBLE PRECISION,
    "680"                  DOUBLE PRECISION,
    "681"                  DOUBLE PRECISION,
    "682"                  DOUBLE PRECISION,
    "68"                   DOUBLE PRECISION,
    pyg9                   DOUBLE PRECISION,
    pyg10                  DOUBLE PRECISION,
    pyg11                  DOUBLE PRECISION,
    pyg12                  DOUBLE PRECISION,
    pyg13a                 DOUBLE PRECISION,
    pyg13b                 DOUBLE PRECISION,
    "660"                  DOUBLE PRECISION,
    "661"                  DOUBLE PRECISION,
    "662"                  DOUBLE PRECISION,
    "664"                  DOUBLE PRECISION,
    "665"                  DOUBLE PRECISION,
    "669"                  DOUBLE PRECISION,
    pyg15                  DOUBLE PRECISION,
    pyg16                  DOUBLE PRECISION,
    pyg17                  DOUBLE PRECISION,
    pyg19                  DOUBLE PRECISION,
    pyg4                   DOUBLE PRECISION,
    pyg7                   DOUBLE PRECISION,
    pyg8                   DOUBLE PRECISION,
    pyg13                  DOUBLE PRECISION,
    pyg14                  DOUBLE PRECISION,
    pyga1                  DOUBLE PRECISION,
    pygb                   DOUBLE PRECISION,
    bai                    DOUBLE PRECISION,
    pyg20                  DOUBLE PRECISION,
    rentabilidadfinanciera DOUBLE PRECISION,
    gastosexplotacion      DOUBLE PRECISION,
    -- cash flow
    efta1                  DOUBLE PRECISION,
    efta2a                 DOUBLE PRECISION,
    efta2d                 DOUBLE PRECISION,
    efta2g                 DOUBLE PRECISION,
    efta2h                 DOUBLE PRECISION,
    efta3a                 DOUBLE PRECISION,
    efta3b                 DOUBLE PRECISION,
    efta3c                 DOUBLE PRECISION,
    efta3d                 DOUBLE PRECISION,
    efta3e                 DOUBLE PRECISION,
    efta3f                 DOUBLE PRECISION,
    efta4a                 DOUBLE PRECISION,
    efta4c                 DOUBLE PRECISION,
    efta4d                 DOUBLE PRECISION,
    eftb7a                 DOUBLE PRECISION,
    eftb7e                 DOUBLE PRECISION,
    eftc10b2               DOUBLE PRECISION,
    eftc10b3               DOUBLE PRECISION,
    eftc10b4               DOUBLE PRECISION,
    eft_inicial            DOUBLE PRECISION,
    efta2                  DOUBLE PRECISION,
    efta3                  DOUBLE PRECISION,
    efta4                  DOUBLE PRECISION,
    efta5                  DOUBLE PRECISION,
    eftb7                  DOUBLE PRECISION,
    eftb8                  DOUBLE PRECISION,
    eftc10                 DOUBLE PRECISION,
    eftc10b                DOUBLE PRECISION,
    eftc12                 DOUBLE PRECISION,
    efte                   DOUBLE PRECISION,
    eft_final              DOUBLE PRECISION,
    eftc11a2               DOUBLE PRECISION,
    eftc9                  DOUBLE PRECISION
);
CREATE INDEX contablebpgc_idexperimento ON contablebpgc (idexperimento);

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
