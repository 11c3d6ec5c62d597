-- Local help database "h2008" (SQLite): the help texts of the help icons,
-- one per window key and icon index, as Qt rich text.

CREATE TABLE ayuda (
    idayuda          INTEGER NOT NULL,
    nombreformulario VARCHAR(255) NOT NULL,
    texto            TEXT,
    descripcion      VARCHAR(255),
    PRIMARY KEY (idayuda, nombreformulario)
);
