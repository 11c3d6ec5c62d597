-- Program database of the analysis programs: SQLite form (desktop mode).
-- Statements end with ";" at the end of a line. Table and column names are
-- lower case; record keys and the columns that hold them are 64-bit integers;
-- yes/no columns are SMALLINT holding -1 (true) and 0 (false); dates are ISO
-- text. Keep the three forms of this script in step.
-- The initial administrator is not here: the build step that makes the file
-- inserts it.

CREATE TABLE contadorclaves (
    id          SMALLINT NOT NULL PRIMARY KEY,
    ultimaclave BIGINT NOT NULL
);

CREATE TABLE version (
    fechaversion DATE,
    version      VARCHAR(50)
);

CREATE TABLE usuarios (
    idusuario  BIGINT NOT NULL PRIMARY KEY,
    usuario    VARCHAR(50),
    contrasena VARCHAR(255),
    imagen     SMALLINT DEFAULT 0,
    idgrupo    BIGINT,
    foto       BLOB,
    nombrefoto VARCHAR(255)
);

CREATE TABLE agentes (
    idagente BIGINT NOT NULL PRIMARY KEY,
    nombre   VARCHAR(150)
);

CREATE TABLE usuarios2agentes (
    idusuarios2agentes BIGINT NOT NULL PRIMARY KEY,
    idusuario          BIGINT,
    idagente           BIGINT
);
CREATE INDEX usuarios2agentes_idusuario ON usuarios2agentes (idusuario);
CREATE INDEX usuarios2agentes_idagente ON usuarios2agentes (idagente);

CREATE TABLE accesos (
    idacceso BIGINT NOT NULL PRIMARY KEY,
    nombre   VARCHAR(100)
);

CREATE TABLE formularios (
    idformulario BIGINT NOT NULL PRIMARY KEY,
    nombre       VARCHAR(100)
);

CREATE TABLE grupos2accesos (
    idgrupos2accesos BIGINT NOT NULL PRIMARY KEY,
    idgrupo          BIGINT,
    idacceso         BIGINT,
    idformulario     BIGINT
);

CREATE TABLE empresas (
    idempresa     BIGINT NOT NULL PRIMARY KEY,
    nombre        VARCHAR(150),
    nif           VARCHAR(20),
    tipoactividad SMALLINT DEFAULT 0,
    observacion   SMALLINT DEFAULT 0,
    observaciones TEXT
);

CREATE TABLE tipomodelos (
    idtipomodelo SMALLINT NOT NULL PRIMARY KEY,
    nombre       VARCHAR(100),
    posicion     INTEGER
);

CREATE TABLE tipotrimestres (
    valor  SMALLINT NOT NULL PRIMARY KEY,
    nombre VARCHAR(50)
);

CREATE TABLE anomodelo (
    idano                  BIGINT NOT NULL PRIMARY KEY,
    idempresa              BIGINT,
    tipomodelo             SMALLINT,
    ano                    DATE,
    trimestre              SMALLINT,
    fechainicio            DATE,
    fechafinal             DATE,
    observacion            SMALLINT DEFAULT 0,
    observaciones          TEXT,
    validado               SMALLINT DEFAULT 0,
    acumulado              SMALLINT DEFAULT 0,
    metodoponderacion      INTEGER,
    porcentajeponderacion  DOUBLE PRECISION,
    g                      DOUBLE PRECISION,
    t                      DOUBLE PRECISION,
    kd                     DOUBLE PRECISION,
    pr_superior            DOUBLE PRECISION,
    pr_inferior            DOUBLE PRECISION,
    bonos                  DOUBLE PRECISION,
    activoextrafuncional   DOUBLE PRECISION,
    inversionesfinancieras DOUBLE PRECISION,
    mediosliquidos         DOUBLE PRECISION,
    objetivo               TEXT,
    empresavaloradora      VARCHAR(150),
    empresacompradora      VARCHAR(150),
    descripcion            TEXT,
    inicioactividad        VARCHAR(50)
);
CREATE INDEX anomodelo_idempresa ON anomodelo (idempresa);

CREATE TABLE modelo (
    idmodelo    BIGINT NOT NULL PRIMARY KEY,
    idanomodelo BIGINT,
    idempresa   BIGINT
);
CREATE INDEX modelo_idanomodelo ON modelo (idanomodelo);
CREATE INDEX modelo_idempresa ON modelo (idempresa);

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
CREATE INDEX contablebpgc_idempresa ON contablebpgc (idempresa);
CREATE INDEX contablebpgc_idano ON contablebpgc (idano);

CREATE TABLE contablebalance (
    idcontablebalance  BIGINT NOT NULL PRIMARY KEY,
    idempresa          BIGINT,
    idano              BIGINT,
    aa                 DOUBLE PRECISION,
    abi                DOUBLE PRECISION,
    abii               DOUBLE PRECISION,
    abiii              DOUBLE PRECISION,
    abiv               DOUBLE PRECISION,
    abv                DOUBLE PRECISION,
    abvi               DOUBLE PRECISION,
    ac                 DOUBLE PRECISION,
    adi                DOUBLE PRECISION,
    adii               DOUBLE PRECISION,
    adiii              DOUBLE PRECISION,
    adiv               DOUBLE PRECISION,
    adv                DOUBLE PRECISION,
    advi               DOUBLE PRECISION,
    advii              DOUBLE PRECISION,
    pai                DOUBLE PRECISION,
    paii               DOUBLE PRECISION,
    paiii              DOUBLE PRECISION,
    paiv               DOUBLE PRECISION,
    pav                DOUBLE PRECISION,
    pavi               DOUBLE PRECISION,
    pavii              DOUBLE PRECISION,
    paviii             DOUBLE PRECISION,
    pb                 DOUBLE PRECISION,
    pc                 DOUBLE PRECISION,
    pdi                DOUBLE PRECISION,
    pe                 DOUBLE PRECISION,
    pf                 DOUBLE PRECISION,
    tgactivo           DOUBLE PRECISION,
    totalfondospropios DOUBLE PRECISION,
    tgpasivo           DOUBLE PRECISION
);
CREATE INDEX contablebalance_idempresa ON contablebalance (idempresa);
CREATE INDEX contablebalance_idano ON contablebalance (idano);

CREATE TABLE contablepyg (
    idcontablepyg        BIGINT NOT NULL PRIMARY KEY,
    idempresa            BIGINT,
    idano                BIGINT,
    d1                   DOUBLE PRECISION,
    d2                   DOUBLE PRECISION,
    d3a                  DOUBLE PRECISION,
    d3b                  DOUBLE PRECISION,
    d4                   DOUBLE PRECISION,
    d5                   DOUBLE PRECISION,
    d6                   DOUBLE PRECISION,
    d7                   DOUBLE PRECISION,
    d8                   DOUBLE PRECISION,
    d9                   DOUBLE PRECISION,
    d10                  DOUBLE PRECISION,
    d11                  DOUBLE PRECISION,
    d12                  DOUBLE PRECISION,
    d13                  DOUBLE PRECISION,
    d14                  DOUBLE PRECISION,
    d15                  DOUBLE PRECISION,
    d16                  DOUBLE PRECISION,
    dvi                  DOUBLE PRECISION,
    h1                   DOUBLE PRECISION,
    h2                   DOUBLE PRECISION,
    h3                   DOUBLE PRECISION,
    h4                   DOUBLE PRECISION,
    h5                   DOUBLE PRECISION,
    h6                   DOUBLE PRECISION,
    h7                   DOUBLE PRECISION,
    h8                   DOUBLE PRECISION,
    h9                   DOUBLE PRECISION,
    h10                  DOUBLE PRECISION,
    h11                  DOUBLE PRECISION,
    h12                  DOUBLE PRECISION,
    h13                  DOUBLE PRECISION,
    hvi                  DOUBLE PRECISION,
    dividendosentregados DOUBLE PRECISION,
    prestamos            DOUBLE PRECISION
);
CREATE INDEX contablepyg_idempresa ON contablepyg (idempresa);
CREATE INDEX contablepyg_idano ON contablepyg (idano);

CREATE TABLE mod201p4 (
    idmod201p4        BIGINT NOT NULL PRIMARY KEY,
    idempresa         BIGINT,
    idano             BIGINT,
    idcontablebalance BIGINT,
    c101              DOUBLE PRECISION,
    c102              DOUBLE PRECISION,
    c114              DOUBLE PRECISION,
    c134              DOUBLE PRECISION,
    c154              DOUBLE PRECISION,
    c155              DOUBLE PRECISION,
    c156              DOUBLE PRECISION,
    c157              DOUBLE PRECISION,
    c158              DOUBLE PRECISION,
    c166              DOUBLE PRECISION,
    c175              DOUBLE PRECISION,
    c185              DOUBLE PRECISION,
    c186              DOUBLE PRECISION,
    c188              DOUBLE PRECISION,
    c189              DOUBLE PRECISION,
    c190              DOUBLE PRECISION,
    c201              DOUBLE PRECISION,
    c202              DOUBLE PRECISION,
    c204              DOUBLE PRECISION,
    c210              DOUBLE PRECISION,
    c214              DOUBLE PRECISION,
    c215              DOUBLE PRECISION,
    c216              DOUBLE PRECISION,
    c217              DOUBLE PRECISION,
    c220              DOUBLE PRECISION,
    c225              DOUBLE PRECISION,
    c231              DOUBLE PRECISION,
    c248              DOUBLE PRECISION,
    c271              DOUBLE PRECISION,
    c272              DOUBLE PRECISION,
    c273              DOUBLE PRECISION
);
CREATE INDEX mod201p4_idempresa ON mod201p4 (idempresa);
CREATE INDEX mod201p4_idano ON mod201p4 (idano);

CREATE TABLE mod201p5 (
    idmod201p5    BIGINT NOT NULL PRIMARY KEY,
    idempresa     BIGINT,
    idano         BIGINT,
    idcontablepyg BIGINT,
    c306          DOUBLE PRECISION,
    c312          DOUBLE PRECISION,
    c313          DOUBLE PRECISION,
    c314          DOUBLE PRECISION,
    c320          DOUBLE PRECISION,
    c326          DOUBLE PRECISION,
    c333          DOUBLE PRECISION,
    c340          DOUBLE PRECISION,
    c341          DOUBLE PRECISION,
    c342          DOUBLE PRECISION,
    c343          DOUBLE PRECISION,
    c344          DOUBLE PRECISION,
    c345          DOUBLE PRECISION,
    c346          DOUBLE PRECISION,
    c347          DOUBLE PRECISION,
    c348          DOUBLE PRECISION,
    c349          DOUBLE PRECISION,
    c350          DOUBLE PRECISION,
    c405          DOUBLE PRECISION,
    c414          DOUBLE PRECISION,
    c415          DOUBLE PRECISION,
    c433          DOUBLE PRECISION,
    c434          DOUBLE PRECISION,
    c435          DOUBLE PRECISION,
    c436          DOUBLE PRECISION,
    c437          DOUBLE PRECISION,
    c438          DOUBLE PRECISION,
    c439          DOUBLE PRECISION,
    c440          DOUBLE PRECISION,
    c460          DOUBLE PRECISION,
    prestamos     DOUBLE PRECISION
);
CREATE INDEX mod201p5_idempresa ON mod201p5 (idempresa);
CREATE INDEX mod201p5_idano ON mod201p5 (idano);

CREATE TABLE dinamico (
    iddinamico BIGINT NOT NULL PRIMARY KEY,
    idempresa  BIGINT,
    idano      BIGINT
);
CREATE INDEX dinamico_idempresa ON dinamico (idempresa);
CREATE INDEX dinamico_idano ON dinamico (idano);

CREATE TABLE graficos (
    idgrafico BIGINT NOT NULL PRIMARY KEY,
    idempresa BIGINT,
    idano     BIGINT
);
CREATE INDEX graficos_idempresa ON graficos (idempresa);
CREATE INDEX graficos_idano ON graficos (idano);

CREATE TABLE graficosevolucion (
    idevolucion BIGINT NOT NULL PRIMARY KEY,
    idempresa   BIGINT,
    idano       BIGINT,
    trimestre   SMALLINT,
    ano         DATE,
    observacion SMALLINT DEFAULT 0
);
CREATE INDEX graficosevolucion_idempresa ON graficosevolucion (idempresa);
CREATE INDEX graficosevolucion_idano ON graficosevolucion (idano);

CREATE TABLE estructuradecostesvariables (
    idestructuradecostesvariables BIGINT NOT NULL PRIMARY KEY,
    idempresa                     BIGINT,
    idano                         BIGINT
);
CREATE INDEX estructuradecostesvariables_idempresa ON estructuradecostesvariables (idempresa);
CREATE INDEX estructuradecostesvariables_idano ON estructuradecostesvariables (idano);

CREATE TABLE analisis (
    idanalisis     BIGINT NOT NULL PRIMARY KEY,
    epigrafe       INTEGER,
    nombre         VARCHAR(255),
    posicion       INTEGER,
    idtipoanalisis INTEGER
);

CREATE TABLE cuerpoanalisis (
    idcuerpoanalisis BIGINT NOT NULL PRIMARY KEY,
    idanalisis       BIGINT,
    epigrafe         INTEGER,
    analisis         TEXT,
    apaisado         SMALLINT DEFAULT 0,
    condiciones      TEXT
);
CREATE INDEX cuerpoanalisis_idanalisis ON cuerpoanalisis (idanalisis);

CREATE TABLE toc (
    idtoc     BIGINT NOT NULL PRIMARY KEY,
    texto     VARCHAR(255),
    textotoc  VARCHAR(255),
    numpagina INTEGER DEFAULT 0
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

CREATE TABLE ayuda (
    idayuda          INTEGER NOT NULL,
    nombreformulario VARCHAR(255) NOT NULL,
    texto            TEXT,
    descripcion      VARCHAR(255),
    PRIMARY KEY (idayuda, nombreformulario)
);

CREATE TABLE karn_politicas_estrategicas (
    idkarn_politicas_estrategicas BIGINT NOT NULL PRIMARY KEY,
    idempresa                     BIGINT,
    idano                         BIGINT
);
CREATE INDEX karn_politicas_estrategicas_idempresa ON karn_politicas_estrategicas (idempresa);
CREATE INDEX karn_politicas_estrategicas_idano ON karn_politicas_estrategicas (idano);

CREATE TABLE karn_definicion_proyecciones (
    id                                    BIGINT NOT NULL PRIMARY KEY,
    idano                                 BIGINT,
    varkey                                VARCHAR(255),
    campo                                 VARCHAR(50),
    proyectar                             SMALLINT,
    porcentaje_ponderacion                DOUBLE PRECISION,
    porcentaje_variabilidad_respecto_incn DOUBLE PRECISION,
    porcentaje_elasticidad                DOUBLE PRECISION,
    año1_precio_minimo                    DOUBLE PRECISION,
    año1_precio_maximo                    DOUBLE PRECISION,
    año1_cantidad_minimo                  DOUBLE PRECISION,
    año1_cantidad_maximo                  DOUBLE PRECISION,
    año2_precio_minimo                    DOUBLE PRECISION,
    año2_precio_maximo                    DOUBLE PRECISION,
    año2_cantidad_minimo                  DOUBLE PRECISION,
    año2_cantidad_maximo                  DOUBLE PRECISION,
    año3_precio_minimo                    DOUBLE PRECISION,
    año3_precio_maximo                    DOUBLE PRECISION,
    año3_cantidad_minimo                  DOUBLE PRECISION,
    año3_cantidad_maximo                  DOUBLE PRECISION,
    masprobable_precio1                   DOUBLE PRECISION,
    masprobable_precio2                   DOUBLE PRECISION,
    masprobable_precio3                   DOUBLE PRECISION,
    masprobable_cantidad1                 DOUBLE PRECISION,
    masprobable_cantidad2                 DOUBLE PRECISION,
    masprobable_cantidad3                 DOUBLE PRECISION,
    partefija                             DOUBLE PRECISION,
    partevariable                         DOUBLE PRECISION,
    modificado                            SMALLINT
);
CREATE INDEX karn_definicion_proyecciones_idano ON karn_definicion_proyecciones (idano);

CREATE TABLE karn_griddatos (
    idkarn_griddatos BIGINT NOT NULL PRIMARY KEY,
    idempresa        BIGINT,
    idano            BIGINT
);
CREATE INDEX karn_griddatos_idempresa ON karn_griddatos (idempresa);
CREATE INDEX karn_griddatos_idano ON karn_griddatos (idano);

CREATE TABLE karn_definiciongriddatos (
    idkarn_definiciongriddatos BIGINT NOT NULL PRIMARY KEY,
    idempresa                  BIGINT,
    idano                      BIGINT
);
CREATE INDEX karn_definiciongriddatos_idempresa ON karn_definiciongriddatos (idempresa);
CREATE INDEX karn_definiciongriddatos_idano ON karn_definiciongriddatos (idano);

CREATE TABLE mobe_datos (
    idmobe_datos BIGINT NOT NULL PRIMARY KEY,
    idempresa    BIGINT,
    idano        BIGINT
);
CREATE INDEX mobe_datos_idempresa ON mobe_datos (idempresa);
CREATE INDEX mobe_datos_idano ON mobe_datos (idano);

CREATE TABLE mobe_descripciones (
    idmobe_descripciones BIGINT NOT NULL PRIMARY KEY,
    idempresa            BIGINT,
    idano                BIGINT
);
CREATE INDEX mobe_descripciones_idempresa ON mobe_descripciones (idempresa);
CREATE INDEX mobe_descripciones_idano ON mobe_descripciones (idano);

CREATE TABLE mobe_otros_gastos (
    idmobe_otros_gastos BIGINT NOT NULL PRIMARY KEY,
    idempresa           BIGINT,
    idano               BIGINT
);
CREATE INDEX mobe_otros_gastos_idempresa ON mobe_otros_gastos (idempresa);
CREATE INDEX mobe_otros_gastos_idano ON mobe_otros_gastos (idano);

CREATE TABLE mobe_prestamoshipotecarios (
    idprestamo                 BIGINT NOT NULL PRIMARY KEY,
    idempresa                  BIGINT,
    idano                      BIGINT,
    nombre                     VARCHAR(150),
    principal                  DOUBLE PRECISION,
    fraccionamiento            INTEGER,
    tipoprestamo               INTEGER,
    interesvariable            SMALLINT,
    diferencial                DOUBLE PRECISION,
    interesnominal             DOUBLE PRECISION,
    anosprestamo               DOUBLE PRECISION,
    porcentajehipoteca         DOUBLE PRECISION,
    porcentajecomisionapertura DOUBLE PRECISION,
    comisioncancelacionparcial DOUBLE PRECISION,
    comisioncancelaciontotal   DOUBLE PRECISION,
    idbanco                    BIGINT,
    prestamopersonal           SMALLINT,
    desgravacionfiscal         SMALLINT,
    fechaconcesion             DATE,
    irpf                       DOUBLE PRECISION,
    ina                        DOUBLE PRECISION,
    importecuota               DOUBLE PRECISION,
    gradoendeudamiento         DOUBLE PRECISION,
    interesestotalespagados    DOUBLE PRECISION,
    capitalamortizado          DOUBLE PRECISION,
    capitalpendiente           DOUBLE PRECISION
);
CREATE INDEX mobe_prestamoshipotecarios_idempresa ON mobe_prestamoshipotecarios (idempresa);
CREATE INDEX mobe_prestamoshipotecarios_idano ON mobe_prestamoshipotecarios (idano);

CREATE TABLE mobe_presupuesto_activo_fijo (
    idmobe_presupuesto_activo_fijo BIGINT NOT NULL PRIMARY KEY,
    idempresa                      BIGINT,
    idano                          BIGINT
);
CREATE INDEX mobe_presupuesto_activo_fijo_idempresa ON mobe_presupuesto_activo_fijo (idempresa);
CREATE INDEX mobe_presupuesto_activo_fijo_idano ON mobe_presupuesto_activo_fijo (idano);

CREATE TABLE mobe_sueldos_y_salarios (
    idmobe_sueldos_y_salarios BIGINT NOT NULL PRIMARY KEY,
    idempresa                 BIGINT,
    idano                     BIGINT
);
CREATE INDEX mobe_sueldos_y_salarios_idempresa ON mobe_sueldos_y_salarios (idempresa);
CREATE INDEX mobe_sueldos_y_salarios_idano ON mobe_sueldos_y_salarios (idano);

INSERT INTO version (fechaversion, version) VALUES ('2026-12-15', '2026.12.15');
INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, 2147483647);
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (2, 'Plan General Contable 2007', 1);
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (1, 'Plan General Contable 1990', 2);
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (0, 'Modelo 201 del Impuesto sobre Sociedades', 3);
INSERT INTO tipotrimestres (valor, nombre) VALUES (0, 'Trimestre Inicial');
INSERT INTO tipotrimestres (valor, nombre) VALUES (1, '1º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (2, '2º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (3, '3º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (4, '4º Trimestre');
INSERT INTO tipotrimestres (valor, nombre) VALUES (5, 'Año Completo');
INSERT INTO tipotrimestres (valor, nombre) VALUES (6, 'Entre Fechas');
