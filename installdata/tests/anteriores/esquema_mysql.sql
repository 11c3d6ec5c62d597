-- Program database of the analysis programs: MySQL (MariaDB) form.
-- Every table definition ends with its closing parenthesis and the InnoDB
-- engine option at the end of its line; after the last one come the rows, one
-- statement per block, the blocks separated by COMMIT statements. Text columns are utf8mb4. Table and column names
-- are lower case; record keys and the columns that hold them are BIGINT;
-- yes/no columns are SMALLINT holding -1 (true) and 0 (false). Keep the three
-- forms of this script in step.
-- The initial administrator is not here: the creation run inserts it.

CREATE TABLE contadorclaves (
    id          SMALLINT NOT NULL PRIMARY KEY,
    ultimaclave BIGINT NOT NULL
) ENGINE=InnoDB;

CREATE TABLE version (
    fechaversion DATE,
    version      VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE usuarios (
    idusuario  BIGINT NOT NULL PRIMARY KEY,
    usuario    VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    contrasena VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    imagen     SMALLINT DEFAULT 0,
    idgrupo    BIGINT,
    foto       LONGBLOB,
    nombrefoto VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE agentes (
    idagente BIGINT NOT NULL PRIMARY KEY,
    nombre   VARCHAR(150) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE usuarios2agentes (
    idusuarios2agentes BIGINT NOT NULL PRIMARY KEY,
    idusuario          BIGINT,
    idagente           BIGINT,
    INDEX usuarios2agentes_idusuario (idusuario),
    INDEX usuarios2agentes_idagente (idagente)
) ENGINE=InnoDB;

CREATE TABLE accesos (
    idacceso BIGINT NOT NULL PRIMARY KEY,
    nombre   VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE formularios (
    idformulario BIGINT NOT NULL PRIMARY KEY,
    nombre       VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE grupos2accesos (
    idgrupos2accesos BIGINT NOT NULL PRIMARY KEY,
    idgrupo          BIGINT,
    idacceso         BIGINT,
    idformulario     BIGINT
) ENGINE=InnoDB;

CREATE TABLE empresas (
    idempresa     BIGINT NOT NULL PRIMARY KEY,
    nombre        VARCHAR(150) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    nif           VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    tipoactividad SMALLINT DEFAULT 0,
    observacion   SMALLINT DEFAULT 0,
    observaciones TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE tipomodelos (
    idtipomodelo SMALLINT NOT NULL PRIMARY KEY,
    nombre       VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    posicion     INTEGER
) ENGINE=InnoDB;

CREATE TABLE tipotrimestres (
    valor  SMALLINT NOT NULL PRIMARY KEY,
    nombre VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE anomodelo (
    idano                  BIGINT NOT NULL PRIMARY KEY,
    idempresa              BIGINT,
    tipomodelo             SMALLINT,
    ano                    DATE,
    trimestre              SMALLINT,
    fechainicio            DATE,
    fechafinal             DATE,
    observacion            SMALLINT DEFAULT 0,
    observaciones          TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    validado               SMALLINT DEFAULT 0,
    acumulado              SMALLINT DEFAULT 0,
    metodoponderacion      INTEGER,
    porcentajeponderacion  DOUBLE,
    g                      DOUBLE,
    t                      DOUBLE,
    kd                     DOUBLE,
    pr_superior            DOUBLE,
    pr_inferior            DOUBLE,
    bonos                  DOUBLE,
    activoextrafuncional   DOUBLE,
    inversionesfinancieras DOUBLE,
    mediosliquidos         DOUBLE,
    objetivo               TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    empresavaloradora      VARCHAR(150) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    empresacompradora      VARCHAR(150) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    descripcion            TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    inicioactividad        VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    INDEX anomodelo_idempresa (idempresa)
) ENGINE=InnoDB;

CREATE TABLE modelo (
    idmodelo    BIGINT NOT NULL PRIMARY KEY,
    idanomodelo BIGINT,
    idempresa   BIGINT,
    INDEX modelo_idanomodelo (idanomodelo),
    INDEX modelo_idempresa (idempresa)
) ENGINE=InnoDB;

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
    `600`                  DOUBLE PRECISION,
    `601`                  DOUBLE PRECISION,
    `602`                  DOUBLE PRECISION,
    `60`                   DOUBLE PRECISION,
    pyg5                   DOUBLE PRECISION,
    pyg6                   DOUBLE PRECISION,
    `620`                  DOUBLE PRECISION,
    `621`                  DOUBLE PRECISION,
    `622`                  DOUBLE PRECISION,
    `623`                  DOUBLE PRECISION,
    `624`                  DOUBLE PRECISION,
    `625`                  DOUBLE PRECISION,
    `626`                  DOUBLE PRECISION,
    `627`                  DOUBLE PRECISION,
    `628`                  DOUBLE PRECISION,
    `629`                  DOUBLE PRECISION,
    `631`                  DOUBLE PRECISION,
    `62`                   DOUBLE PRECISION,
    `680`                  DOUBLE PRECISION,
    `681`                  DOUBLE PRECISION,
    `682`                  DOUBLE PRECISION,
    `68`                   DOUBLE PRECISION,
    pyg9                   DOUBLE PRECISION,
    pyg10                  DOUBLE PRECISION,
    pyg11                  DOUBLE PRECISION,
    pyg12                  DOUBLE PRECISION,
    pyg13a                 DOUBLE PRECISION,
    pyg13b                 DOUBLE PRECISION,
    `660`                  DOUBLE PRECISION,
    `661`                  DOUBLE PRECISION,
    `662`                  DOUBLE PRECISION,
    `664`                  DOUBLE PRECISION,
    `665`                  DOUBLE PRECISION,
    `669`                  DOUBLE PRECISION,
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
    eftc9                  DOUBLE PRECISION,
    INDEX contablebpgc_idempresa (idempresa),
    INDEX contablebpgc_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE contablebalance (
    idcontablebalance  BIGINT NOT NULL PRIMARY KEY,
    idempresa          BIGINT,
    idano              BIGINT,
    aa                 DOUBLE,
    abi                DOUBLE,
    abii               DOUBLE,
    abiii              DOUBLE,
    abiv               DOUBLE,
    abv                DOUBLE,
    abvi               DOUBLE,
    ac                 DOUBLE,
    adi                DOUBLE,
    adii               DOUBLE,
    adiii              DOUBLE,
    adiv               DOUBLE,
    adv                DOUBLE,
    advi               DOUBLE,
    advii              DOUBLE,
    pai                DOUBLE,
    paii               DOUBLE,
    paiii              DOUBLE,
    paiv               DOUBLE,
    pav                DOUBLE,
    pavi               DOUBLE,
    pavii              DOUBLE,
    paviii             DOUBLE,
    pb                 DOUBLE,
    pc                 DOUBLE,
    pdi                DOUBLE,
    pe                 DOUBLE,
    pf                 DOUBLE,
    tgactivo           DOUBLE,
    totalfondospropios DOUBLE,
    tgpasivo           DOUBLE,
    INDEX contablebalance_idempresa (idempresa),
    INDEX contablebalance_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE contablepyg (
    idcontablepyg        BIGINT NOT NULL PRIMARY KEY,
    idempresa            BIGINT,
    idano                BIGINT,
    d1                   DOUBLE,
    d2                   DOUBLE,
    d3a                  DOUBLE,
    d3b                  DOUBLE,
    d4                   DOUBLE,
    d5                   DOUBLE,
    d6                   DOUBLE,
    d7                   DOUBLE,
    d8                   DOUBLE,
    d9                   DOUBLE,
    d10                  DOUBLE,
    d11                  DOUBLE,
    d12                  DOUBLE,
    d13                  DOUBLE,
    d14                  DOUBLE,
    d15                  DOUBLE,
    d16                  DOUBLE,
    dvi                  DOUBLE,
    h1                   DOUBLE,
    h2                   DOUBLE,
    h3                   DOUBLE,
    h4                   DOUBLE,
    h5                   DOUBLE,
    h6                   DOUBLE,
    h7                   DOUBLE,
    h8                   DOUBLE,
    h9                   DOUBLE,
    h10                  DOUBLE,
    h11                  DOUBLE,
    h12                  DOUBLE,
    h13                  DOUBLE,
    hvi                  DOUBLE,
    dividendosentregados DOUBLE,
    prestamos            DOUBLE,
    INDEX contablepyg_idempresa (idempresa),
    INDEX contablepyg_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mod201p4 (
    idmod201p4        BIGINT NOT NULL PRIMARY KEY,
    idempresa         BIGINT,
    idano             BIGINT,
    idcontablebalance BIGINT,
    c101              DOUBLE,
    c102              DOUBLE,
    c114              DOUBLE,
    c134              DOUBLE,
    c154              DOUBLE,
    c155              DOUBLE,
    c156              DOUBLE,
    c157              DOUBLE,
    c158              DOUBLE,
    c166              DOUBLE,
    c175              DOUBLE,
    c185              DOUBLE,
    c186              DOUBLE,
    c188              DOUBLE,
    c189              DOUBLE,
    c190              DOUBLE,
    c201              DOUBLE,
    c202              DOUBLE,
    c204              DOUBLE,
    c210              DOUBLE,
    c214              DOUBLE,
    c215              DOUBLE,
    c216              DOUBLE,
    c217              DOUBLE,
    c220              DOUBLE,
    c225              DOUBLE,
    c231              DOUBLE,
    c248              DOUBLE,
    c271              DOUBLE,
    c272              DOUBLE,
    c273              DOUBLE,
    INDEX mod201p4_idempresa (idempresa),
    INDEX mod201p4_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mod201p5 (
    idmod201p5    BIGINT NOT NULL PRIMARY KEY,
    idempresa     BIGINT,
    idano         BIGINT,
    idcontablepyg BIGINT,
    c306          DOUBLE,
    c312          DOUBLE,
    c313          DOUBLE,
    c314          DOUBLE,
    c320          DOUBLE,
    c326          DOUBLE,
    c333          DOUBLE,
    c340          DOUBLE,
    c341          DOUBLE,
    c342          DOUBLE,
    c343          DOUBLE,
    c344          DOUBLE,
    c345          DOUBLE,
    c346          DOUBLE,
    c347          DOUBLE,
    c348          DOUBLE,
    c349          DOUBLE,
    c350          DOUBLE,
    c405          DOUBLE,
    c414          DOUBLE,
    c415          DOUBLE,
    c433          DOUBLE,
    c434          DOUBLE,
    c435          DOUBLE,
    c436          DOUBLE,
    c437          DOUBLE,
    c438          DOUBLE,
    c439          DOUBLE,
    c440          DOUBLE,
    c460          DOUBLE,
    prestamos     DOUBLE,
    INDEX mod201p5_idempresa (idempresa),
    INDEX mod201p5_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE dinamico (
    iddinamico BIGINT NOT NULL PRIMARY KEY,
    idempresa  BIGINT,
    idano      BIGINT,
    INDEX dinamico_idempresa (idempresa),
    INDEX dinamico_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE graficos (
    idgrafico BIGINT NOT NULL PRIMARY KEY,
    idempresa BIGINT,
    idano     BIGINT,
    INDEX graficos_idempresa (idempresa),
    INDEX graficos_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE graficosevolucion (
    idevolucion BIGINT NOT NULL PRIMARY KEY,
    idempresa   BIGINT,
    idano       BIGINT,
    trimestre   SMALLINT,
    ano         DATE,
    observacion SMALLINT DEFAULT 0,
    INDEX graficosevolucion_idempresa (idempresa),
    INDEX graficosevolucion_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE estructuradecostesvariables (
    idestructuradecostesvariables BIGINT NOT NULL PRIMARY KEY,
    idempresa                     BIGINT,
    idano                         BIGINT,
    INDEX estructuradecostesvariables_idempresa (idempresa),
    INDEX estructuradecostesvariables_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE analisis (
    idanalisis     BIGINT NOT NULL PRIMARY KEY,
    epigrafe       INTEGER,
    nombre         VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    posicion       INTEGER,
    idtipoanalisis INTEGER
) ENGINE=InnoDB;

CREATE TABLE cuerpoanalisis (
    idcuerpoanalisis BIGINT NOT NULL PRIMARY KEY,
    idanalisis       BIGINT,
    epigrafe         INTEGER,
    analisis         MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    apaisado         SMALLINT DEFAULT 0,
    condiciones      TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    INDEX cuerpoanalisis_idanalisis (idanalisis)
) ENGINE=InnoDB;

CREATE TABLE toc (
    idtoc     BIGINT NOT NULL PRIMARY KEY,
    texto     VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    textotoc  VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    numpagina INTEGER DEFAULT 0
) ENGINE=InnoDB;

CREATE TABLE tipoerrores (
    idtipoerror BIGINT NOT NULL PRIMARY KEY,
    tipoerror   SMALLINT,
    descripcion TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    ayuda       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE errores (
    iderror     BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    tipoerror   SMALLINT,
    descripcion TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    ayuda       MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    numero      VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci
) ENGINE=InnoDB;

CREATE TABLE ayuda (
    idayuda          INTEGER NOT NULL,
    nombreformulario VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NOT NULL,
    texto            MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    descripcion      VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    PRIMARY KEY (idayuda, nombreformulario)
) ENGINE=InnoDB;

CREATE TABLE karn_politicas_estrategicas (
    idkarn_politicas_estrategicas BIGINT NOT NULL PRIMARY KEY,
    idempresa                     BIGINT,
    idano                         BIGINT,
    INDEX karn_politicas_estrategicas_idempresa (idempresa),
    INDEX karn_politicas_estrategicas_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE karn_definicion_proyecciones (
    id                                    BIGINT NOT NULL PRIMARY KEY,
    idano                                 BIGINT,
    varkey                                VARCHAR(255) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    campo                                 VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    proyectar                             SMALLINT,
    porcentaje_ponderacion                DOUBLE,
    porcentaje_variabilidad_respecto_incn DOUBLE,
    porcentaje_elasticidad                DOUBLE,
    año1_precio_minimo                    DOUBLE,
    año1_precio_maximo                    DOUBLE,
    año1_cantidad_minimo                  DOUBLE,
    año1_cantidad_maximo                  DOUBLE,
    año2_precio_minimo                    DOUBLE,
    año2_precio_maximo                    DOUBLE,
    año2_cantidad_minimo                  DOUBLE,
    año2_cantidad_maximo                  DOUBLE,
    año3_precio_minimo                    DOUBLE,
    año3_precio_maximo                    DOUBLE,
    año3_cantidad_minimo                  DOUBLE,
    año3_cantidad_maximo                  DOUBLE,
    masprobable_precio1                   DOUBLE,
    masprobable_precio2                   DOUBLE,
    masprobable_precio3                   DOUBLE,
    masprobable_cantidad1                 DOUBLE,
    masprobable_cantidad2                 DOUBLE,
    masprobable_cantidad3                 DOUBLE,
    partefija                             DOUBLE,
    partevariable                         DOUBLE,
    modificado                            SMALLINT,
    INDEX karn_definicion_proyecciones_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE karn_griddatos (
    idkarn_griddatos BIGINT NOT NULL PRIMARY KEY,
    idempresa        BIGINT,
    idano            BIGINT,
    INDEX karn_griddatos_idempresa (idempresa),
    INDEX karn_griddatos_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE karn_definiciongriddatos (
    idkarn_definiciongriddatos BIGINT NOT NULL PRIMARY KEY,
    idempresa                  BIGINT,
    idano                      BIGINT,
    INDEX karn_definiciongriddatos_idempresa (idempresa),
    INDEX karn_definiciongriddatos_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_datos (
    idmobe_datos BIGINT NOT NULL PRIMARY KEY,
    idempresa    BIGINT,
    idano        BIGINT,
    INDEX mobe_datos_idempresa (idempresa),
    INDEX mobe_datos_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_descripciones (
    idmobe_descripciones BIGINT NOT NULL PRIMARY KEY,
    idempresa            BIGINT,
    idano                BIGINT,
    INDEX mobe_descripciones_idempresa (idempresa),
    INDEX mobe_descripciones_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_otros_gastos (
    idmobe_otros_gastos BIGINT NOT NULL PRIMARY KEY,
    idempresa           BIGINT,
    idano               BIGINT,
    INDEX mobe_otros_gastos_idempresa (idempresa),
    INDEX mobe_otros_gastos_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_prestamoshipotecarios (
    idprestamo                 BIGINT NOT NULL PRIMARY KEY,
    idempresa                  BIGINT,
    idano                      BIGINT,
    nombre                     VARCHAR(150) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
    principal                  DOUBLE,
    fraccionamiento            INTEGER,
    tipoprestamo               INTEGER,
    interesvariable            SMALLINT,
    diferencial                DOUBLE,
    interesnominal             DOUBLE,
    anosprestamo               DOUBLE,
    porcentajehipoteca         DOUBLE,
    porcentajecomisionapertura DOUBLE,
    comisioncancelacionparcial DOUBLE,
    comisioncancelaciontotal   DOUBLE,
    idbanco                    BIGINT,
    prestamopersonal           SMALLINT,
    desgravacionfiscal         SMALLINT,
    fechaconcesion             DATE,
    irpf                       DOUBLE,
    ina                        DOUBLE,
    importecuota               DOUBLE,
    gradoendeudamiento         DOUBLE,
    interesestotalespagados    DOUBLE,
    capitalamortizado          DOUBLE,
    capitalpendiente           DOUBLE,
    INDEX mobe_prestamoshipotecarios_idempresa (idempresa),
    INDEX mobe_prestamoshipotecarios_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_presupuesto_activo_fijo (
    idmobe_presupuesto_activo_fijo BIGINT NOT NULL PRIMARY KEY,
    idempresa                      BIGINT,
    idano                          BIGINT,
    INDEX mobe_presupuesto_activo_fijo_idempresa (idempresa),
    INDEX mobe_presupuesto_activo_fijo_idano (idano)
) ENGINE=InnoDB;

CREATE TABLE mobe_sueldos_y_salarios (
    idmobe_sueldos_y_salarios BIGINT NOT NULL PRIMARY KEY,
    idempresa                 BIGINT,
    idano                     BIGINT,
    INDEX mobe_sueldos_y_salarios_idempresa (idempresa),
    INDEX mobe_sueldos_y_salarios_idano (idano)
) ENGINE=InnoDB;

INSERT INTO version (fechaversion, version) VALUES ('2026-12-15', '2026.12.15');
COMMIT;
INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, 2147483647);
COMMIT;
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (2, 'Plan General Contable 2007', 1);
COMMIT;
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (1, 'Plan General Contable 1990', 2);
COMMIT;
INSERT INTO tipomodelos (idtipomodelo, nombre, posicion) VALUES (0, 'Modelo 201 del Impuesto sobre Sociedades', 3);
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (0, 'Trimestre Inicial');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (1, '1º Trimestre');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (2, '2º Trimestre');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (3, '3º Trimestre');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (4, '4º Trimestre');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (5, 'Año Completo');
COMMIT;
INSERT INTO tipotrimestres (valor, nombre) VALUES (6, 'Entre Fechas');
COMMIT;
