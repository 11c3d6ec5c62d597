-- Tables of the local report database "v2008.xel" that are not described in
-- installdata/schema/esquema.txt (SQLite, run after the tables made from it).

-- The statements grid's layouts: one definition row per layout, naming the
-- table of its rows, the numbers of data and hidden control columns, the
-- header captions ("|" between them, each perhaps led by "<", "^" or ">") and
-- the widths in twips of the data columns ("@" between them).
CREATE TABLE karn_definiciongriddatos (
    nombregrid      VARCHAR(50) NOT NULL PRIMARY KEY,
    columnascontrol SMALLINT,
    columnasdatos   SMALLINT,
    formatstring    VARCHAR(255),
    anchoscolumnas  VARCHAR(255)
);

-- One row per grid line, shown in posicion order: caption, line code (a
-- column of contablebpgc; "@" first: projected years only), the IDs a
-- subtotal adds ("+" between them), the kind of projection-data dialog,
-- whether the user types it (-1), outline level, marker, and whether it is
-- an outline node (0: a separator bar).
CREATE TABLE karn_griddatos (
    id          INTEGER NOT NULL PRIMARY KEY,
    posicion    INTEGER,
    nombre      VARCHAR(255),
    campo       VARCHAR(50),
    formula     VARCHAR(255),
    paso        SMALLINT,
    tipodps     SMALLINT,
    mostrarcero SMALLINT,
    editable    SMALLINT,
    nivel       SMALLINT,
    dps         SMALLINT,
    subtotal    SMALLINT
);
